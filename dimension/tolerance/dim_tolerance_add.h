// Tolerance texts added to a dimension that stands without them: the request that describes them,
// the permission, the room made beside the value text, the creation as parts of the text's group,
// and the companions that remove them (remembering their width), measure existing ones and fill a
// request from the fit-tolerance table.
#pragma once

#include <cstdint>

// What the caller asks for. Markers as for creation, tested on the first byte: a lower text "T..."
// the plus-minus form, "U..." the upper deviation alone, an upper text "D..." the lower alone.
struct DimToleranceRequest {
    int16_t mode;       // 0 add; 1 derive the type from the fit class and take back removed room
    int16_t type;       // 1 fit class, 2 deviations
    int32_t recentre;   // 1: centre a text without a carrier over its dimension line first
    int32_t symmetric;  // 1: plus-minus form (type 1: detected from equal magnitudes)
    double value;       // for the table lookup
    char fitClass[10];
    char upper[16];
    char lower[22];
};
static_assert(sizeof(DimToleranceRequest) == 72);

// 1 done (also when there is no deviation text to create); 0 refused or a text not created.
int32_t DimSetToleranceTexts(uint64_t text, DimToleranceRequest* request);
// 1 when the text carries a value record that lists no tolerance text and is no tolerance text
// itself (type 1: and of a category other than 0, 3 and 4).
int32_t DimCanAddToleranceTexts(uint64_t element, int16_t type);
// Half the width the requested tolerance part adds after the text.
double DimMeasureToleranceRequest(uint64_t text, DimToleranceRequest* request);
// Moves the text (or lengthens its carrying dimension line) by the width of the tolerance part:
// 1 when a carrier was found and handled, else 0.
int32_t DimMakeRoomForTolerance(uint64_t text, double halfWidth, const DimToleranceRequest* request);
// Deletes the text's tolerance texts and remembers their half width: 1 when they were read back.
int32_t DimRemoveToleranceTexts(uint64_t text);
// Half the width of the text's existing tolerance part; 0 when none can be read.
double DimMeasureExistingTolerance(uint64_t text);
// Type 1: the deviations of the class at the value from table 1 into the request; 1 found.
int32_t DimFillRequestFromFitTable(DimToleranceRequest* request);
// The half width the last removal remembered.
double DimGetRemovedToleranceWidth();
int32_t DimToleranceStub(int64_t a, int64_t b, int64_t c, int64_t d);
