// The module state of the text code, in one object with one reset: the state the text changes
// share, the text parts record with the creator text block and the two record slots, the mask
// list and switches, the text settings, the unit-change formatting, the value and group records'
// switches and last record, and the extra fields of the format record.
#pragma once

#include <cstdint>

#include "dimension/rebuild/dim_segment_records.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_text_mask.h"
#include "dimension/text/dim_text_parts.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "host/host_entity_record.h"

struct DimTextModuleState {
    // What the text changes share (dim_carrier), zero at load.
    DimTextChangeState textChange{};

    // The text parts record, the creator text block, the two record slots and the manual-text
    // flag (dim_text_parts).
    DimTextParts parts{};
    DimCreatorTextBlock creator{};
    uint8_t slots[2][kHostEntityRecordBytes] = {};
    int32_t manualTextFlag = 0;

    // The parts masked last and the refresh switches (dim_text_mask).
    struct Mask {
        DimMaskPartList parts{};
        int32_t pending = 0;
        int32_t suspended = 0;
    } mask;

    // The text settings the text functions read (dim_value_text).
    DimTextSettings settings{};

    // Formatting in the unit change: on, and inches (dim_value_format).
    struct UnitChange {
        int32_t on = 0;
        int32_t inch = 0;
    } unitChange;

    // The switches of the value and group records and what the last read left (dim_value_group_records).
    struct Records {
        int32_t oldForm = 0;
        DimValueRecord last{};
        double nextSecond = 0;
        double nextGroupScale = 1.0;
        double type9[2] = {};
        int32_t type9Naming = 0;
        int32_t batchArcFlag = 0;
    } records;

    // The two extra fields of the format record read last (dim_auxiliary_records).
    struct FormatExtras {
        int32_t first = 0;
        int32_t second = 0;
    } formatExtras;
};

// The one state object of the text code, and its reset to the state at load. The reset forgets
// the mask list without touching the parts it names.
DimTextModuleState& DimTextModule();
void DimResetTextModule();
