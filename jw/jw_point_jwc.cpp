// The points of a JWC header's point table, built as point elements.
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_point.h"

namespace {

constexpr WORD kTablePointColour = 2;

}  // namespace

// Point n takes entry n + 1 of the table; the last point has no entry and lies at (0, 0) on
// layer 0, as the header's accessors give it.
int CJwPoint::FromJwcPoint(const CJwHeader* header, int n) {
    if (header == nullptr || n < 0 || n > 100) return 0;
    const GeoPoint position = header->GetJwcTablePoint(n + 1);
    m_penColour = kTablePointColour;
    m_layer = WORD(header->GetJwcTablePointLayer(n + 1));
    m_layerGroup = 0;
    m_x = position.x;
    m_y = position.y;
    m_temporary = 1;
    m_formatFlag = kJwFormatJwc;
    m_kind = kJwKindPoint;
    return 1;
}
