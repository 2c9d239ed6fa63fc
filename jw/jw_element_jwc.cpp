// Reading the element groups of a JWC file (lines, arcs, texts with their text block, points and
// the header's table points) and the JWC coordinate mapping: JWC drawings keep their coordinates
// in paper units from the paper's corner; the host takes them multiplied by the JWC unit and
// centred on the paper.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "conversion/jw_import_converter.h"
#include "jw/custom_archive.h"
#include "jw/jw_arc.h"
#include "jw/jw_element.h"
#include "jw/jw_header.h"
#include "jw/jw_run_link.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_string.h"

GeoPoint CJwElement::MapJwcPoint(GeoPoint point) const {
    return {point.x * m_jwcUnit - m_jwcPaperWidth / 2, point.y * m_jwcUnit - m_jwcPaperHeight / 2};
}

double CJwElement::MapJwcLength(double length) const { return length * m_jwcUnit; }

void CJwElement::MapJwcCircle(CJwDiameter* circle) const {
    if (circle == nullptr) return;
    const GeoPoint centre = MapJwcPoint({circle->GetCentreX(), circle->GetCentreY()});
    circle->SetCentre(centre.x, centre.y);
    circle->SetRadius(MapJwcLength(circle->GetRadius()));
}

void CJwElement::MapJwcTwoPoints(CJwLine* line) const {
    if (line == nullptr) return;
    const GeoPoint start = MapJwcPoint({line->GetStartX(), line->GetStartY()});
    const GeoPoint end = MapJwcPoint({line->GetEndX(), line->GetEndY()});
    line->SetStart(start.x, start.y);
    line->SetEnd(end.x, end.y);
}

void CJwElement::MapJwcTwoPoints(CJwEllipse* ellipse) const {
    if (ellipse == nullptr) return;
    const GeoPoint centre = MapJwcPoint({ellipse->GetCentreX(), ellipse->GetCentreY()});
    const GeoPoint axisEnd = MapJwcPoint({ellipse->GetAxisEndX(), ellipse->GetAxisEndY()});
    ellipse->SetCentre(centre.x, centre.y);
    ellipse->SetAxisEnd(axisEnd.x, axisEnd.y);
}

void CJwElement::MapJwcText(CJwString* text) const {
    if (text == nullptr) return;
    const GeoPoint start = MapJwcPoint({text->GetStartX(), text->GetStartY()});
    const GeoPoint end = MapJwcPoint({text->GetEndX(), text->GetEndY()});
    const GeoPoint origin = MapJwcPoint({text->GetOriginX(), text->GetOriginY()});
    text->SetStart(start.x, start.y);
    text->SetEnd(end.x, end.y);
    text->SetOrigin(origin.x, origin.y);
}

void CJwElement::MapJwcPointElement(CJwPoint* point) const {
    if (point == nullptr) return;
    const GeoPoint mapped = MapJwcPoint({point->GetX(), point->GetY()});
    point->SetPosition(mapped.x, mapped.y);
}

namespace {

constexpr uint64_t kJwcLineBytes = 22;
constexpr uint64_t kJwcArcBytes = 32;
constexpr uint64_t kJwcTextBytes = 20;
constexpr uint64_t kJwcPointBytes = 12;

// A record count from the first list: a negative one counts as none. The records must fit in
// what remains of the file, else the archive's end-of-file exception is raised before any is read.
int CheckedCount(CCustomArchive& archive, int count, uint64_t recordBytes) {
    if (count <= 0) return 0;
    archive.RequireRemaining(uint64_t(count) * recordBytes);
    return count;
}

// An item of the third list: a label, a colon and a hexadecimal number; -1 when there is no
// number after the first colon.
int64_t TextBlockBound(const CString& item) {
    const int colon = item.Find(':');
    if (colon < 0) return -1;
    const char* digits = static_cast<LPCSTR>(item) + colon + 1;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits, &end, 16);
    if (end == digits || value > uint64_t(INT64_MAX)) return -1;
    return int64_t(value);
}

}  // namespace

int CJwElement::ReadJwc(CCustomArchive& archive) {
    if (IsStopRequested() || !m_header || !m_layer || !m_pens) return 0;
    if (m_formatFlag != 0 || archive.IsStoring()) return 0;
    SetJwcMapping(m_header->GetJwcUnit(), m_header->GetPaperWidth(), m_header->GetPaperHeight());
    return ReadJwcElements(archive);
}

uint64_t CJwElement::BuildJwcElement(CJwCommonElem* element) {
    return m_builder ? m_builder->CreateHostEntity(element, 0) : 0;
}

int CJwElement::ReadJwcElements(CCustomArchive& archive) {
    if (!m_builder) m_builder = std::make_unique<JwImportConverter>();
    m_builder->SetLayer(m_layer);
    m_builder->SetPenTable(m_pens);
    const CJwHeader& header = *m_header;
    const int items = header.GetJwcFirstListSize();
    if (items == 0) return 1;
    ReadJwcLines(archive, CheckedCount(archive, header.GetJwcLineCount(), kJwcLineBytes));
    if (items < 2) return 1;
    ReadJwcArcs(archive, CheckedCount(archive, header.GetJwcArcCount(), kJwcArcBytes));
    if (items < 3) return 1;
    ReadJwcTexts(archive, CheckedCount(archive, header.GetJwcTextCount(), kJwcTextBytes));
    if (items <= 3) return 1;
    ReadJwcPoints(archive, CheckedCount(archive, header.GetJwcPointCount(), kJwcPointBytes));
    // Only the table's points 0 to 100 exist; further ones would be built from nothing.
    const int tablePoints = std::min(header.GetJwcTablePointCount(), CJwHeader::kJwcTablePointCount);
    for (int i = 0; i < tablePoints; ++i) {
        CJwPoint point;
        if (!point.FromJwcPoint(m_header, i)) continue;
        MapJwcPointElement(&point);
        BuildJwcElement(&point);
    }
    return 1;
}

void CJwElement::ReadJwcLines(CCustomArchive& archive, int count) {
    for (int i = 0; i < count; ++i) {
        CJwLine line;
        if (!line.Load(&archive, kJwFormatJwc)) continue;
        MapJwcTwoPoints(&line);
        BuildJwcElement(&line);
    }
}

// An arc record of flatness exactly 1 becomes a circle or circular arc, any other an ellipse or
// elliptic arc; a degenerate one is reported by its conversion and dropped.
void CJwElement::ReadJwcArcs(CCustomArchive& archive, int count) {
    for (int i = 0; i < count; ++i) {
        CJwArc arc;
        arc.Load(&archive, kJwFormatJwc);
        if (arc.IsCircular()) {
            CJwDiameter circle;
            if (!circle.FromArc(&arc, kJwFormatJwc)) continue;
            MapJwcCircle(&circle);
            BuildJwcElement(&circle);
        } else {
            CJwEllipse ellipse;
            if (!ellipse.FromArc(&arc, kJwFormatJwc)) continue;
            MapJwcTwoPoints(&ellipse);
            BuildJwcElement(&ellipse);
        }
    }
}

// The text records, then the text block that holds their texts. The block runs from its start
// to its end in the numbering of the text positions; a text whose position lies outside it, or
// every text when the block is empty or its bounds are missing, is dropped and reported (210).
void CJwElement::ReadJwcTexts(CCustomArchive& archive, int count) {
    std::vector<std::unique_ptr<CJwString>> texts;
    for (int i = 0; i < count; ++i) {
        auto text = std::make_unique<CJwString>();
        if (text->LoadJwc(&archive, m_header)) texts.push_back(std::move(text));
    }
    if (m_header->GetJwcThirdListSize() < 2) return;
    const int64_t start = TextBlockBound(m_header->GetJwcTextBlockItem(0));
    const int64_t end = TextBlockBound(m_header->GetJwcTextBlockItem(1));
    if (start < 0 || end <= start) {
        for (size_t i = 0; i < texts.size(); ++i) JwReportError(ConversionErrorCode::BadText);
        return;
    }
    const uint64_t size = uint64_t(end - start);
    archive.RequireRemaining(size);
    std::vector<char> block(size_t(size) + 1, 0);
    archive.Read(block.data(), UINT(size));
    for (const auto& text : texts) {
        const int64_t position = text->GetTextPosition();
        if (position < start || position >= end) {
            JwReportError(ConversionErrorCode::BadText);
            continue;
        }
        const char* bytes = block.data() + (position - start);
        if (!text->SetText(CString(bytes, int(strnlen(bytes, size_t(end - position)))))) continue;
        MapJwcText(text.get());
        text->AdjustImportedText();
        BuildJwcElement(text.get());
    }
}

void CJwElement::ReadJwcPoints(CCustomArchive& archive, int count) {
    for (int i = 0; i < count; ++i) {
        CJwPoint point;
        if (!point.Load(&archive, kJwFormatJwc)) continue;
        MapJwcPointElement(&point);
        BuildJwcElement(&point);
    }
}
