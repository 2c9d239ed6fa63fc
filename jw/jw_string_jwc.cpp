// The JWC text record: base line, position in the text block, text kind and layer; size and
// colour come from the JWC header's text kinds, the text itself later from the text block.
#include <cmath>
#include <numbers>

#include "conversion/conversion_strings.h"
#include "jw/custom_archive.h"
#include "jw/jw_class_tags.h"
#include "jw/jw_header.h"
#include "jw/jw_string.h"

namespace {

constexpr BYTE kHorizontalAlignment = 3;
constexpr BYTE kVerticalAlignment = 1;

}  // namespace

CString CJwString::JwcFontName() { return ConvLoadString(kStrHostGothicFont, 32); }

int CJwString::LoadJwc(CCustomArchive* archive, const CJwHeader* header) {
    if (archive == nullptr || archive->IsStoring()) return 0;
    float sx = 0, sy = 0, ex = 0, ey = 0;
    WORD position = 0, skipped = 0, direction = 0;
    BYTE kind = 0, layerByte = 0;
    *archive >> sx >> sy >> ex >> ey >> position >> skipped >> kind >> layerByte >> direction;
    if (header == nullptr) return 0;
    m_startX = sx;
    m_startY = sy;
    m_endX = ex;
    m_endY = ey;
    m_textPosition = position;
    m_charHeight = header->GetJwcTextKindHeight(kind);
    m_charWidth = header->GetJwcTextKindWidth(kind);
    m_spacing = header->GetJwcTextKindSpacing(kind);
    m_penColour = WORD(header->GetJwcTextKindColor(kind));
    SetJwcLayerByte(layerByte);
    m_fontName = JwcFontName();
    double angle = 0;
    if (m_startX != m_endX || m_startY != m_endY) angle = std::atan2(m_endY - m_startY, m_endX - m_startX);
    m_vertical = IsVertical(direction);
    if (m_vertical) angle += std::numbers::pi / 2;
    m_directionX = std::cos(angle);
    m_directionY = std::sin(angle);
    m_hostAlignment = m_vertical ? kVerticalAlignment : kHorizontalAlignment;
    m_originX = m_startX;
    m_originY = m_startY;
    m_angle = 0;
    m_kind = kJwKindText;
    return 1;
}
