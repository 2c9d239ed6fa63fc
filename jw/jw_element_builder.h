// The import builder as the element section sees it. Until the builder of every element kind is
// part of the system, a stand-in builds lines only and refuses every other element silently.
#pragma once

#if __has_include("conversion/jw_import_converter.h")
#include "conversion/jw_import_converter.h"
#else
#define JW_ELEMENT_BUILDER_STAND_IN 1
#include <cstdint>

#include "host/host_entity_ops.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_region.h"

class PenConversionTable;

class JwImportConverter {
public:
    void SetLayer(CJwLayer* layers) {
        if (layers) m_layers = layers;
    }
    void SetPenTable(PenConversionTable*) {}
    uint64_t CreateHostEntity(CJwCommonElem* element, int) {
        if (element == nullptr || element->GetKind() != kJwKindLine) return 0;
        const auto* line = static_cast<CJwLine*>(element);
        const double s = m_layers ? m_layers->GetGroupScale(0) : 1.0;
        return HostAddLine({line->GetStartX() * s, line->GetStartY() * s}, {line->GetEndX() * s, line->GetEndY() * s});
    }
    uint64_t CreateHostSolid(CJwRegion*, int) { return 0; }
    int GetLeftOutByRule() const { return 0; }
    int GetSolidsNotConverted() const { return 0; }

private:
    CJwLayer* m_layers = nullptr;
};
#endif
