// The rectangle the user picks for an export: two corners from the user's input, a box that
// follows the cursor from the first corner, and the host's end, cancel and restart commands.
#include <afxwin.h>

#include <cstring>

#include "conversion/conversion_strings.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/rule_dialog_templates.h"
#include "host/host_cursor_figures.h"
#include "host/host_display.h"
#include "host/host_search.h"
#include "host/host_settings.h"

namespace {

// Asks for two corner points in a loop and writes them to the caller's range, returning how the
// picking ended. The flag first decides which corner is prompted for and where the next point
// goes. Corners are stored as picked, without sorting them into minimum and maximum.
constexpr int16_t kPickConditionsSet = 17;
constexpr int32_t kPickConditionValue = 14;

// Picked, ended without a rectangle, cancelled.
constexpr int kPicked = 0, kEnded = 1, kCancelled = 2;

}  // namespace

// Only kPicked means that both corners are set: an end or cancel at the second prompt leaves the
// new first corner in the range.
int CExtrCmdDLL::PickExportRectangle(ExportRange* range) {
    if (range == nullptr) {
        return kEnded;
    }
    HostSelectConditionSet(kPickConditionsSet);
    HostSetConditionItem17(kPickConditionValue);
    HostShowCommandTitle(ConvLoadString(kStrRangeTitle));
    bool first = true;
    for (;;) {
        // 0 means that no box is being drawn, as while the first corner is awaited.
        int64_t figure = 0;
        if (first) {
            HostShowPrompt(ConvLoadString(kStrFirstCorner));
        } else {
            HostFigureRecord record{};
            record.kind = kHostFigureBox;
            const GeoPoint corner{range->x1, range->y1};
            std::memcpy(record.data, &corner, sizeof corner);
            figure = HostStartRubberBand(&record);
            HostShowPrompt(ConvLoadString(kStrSecondCorner));
        }
        HostUserInput input{};
        HostGetUserInput(&input);
        // The box is stopped before the input is looked at, so no way out of the loop leaves it
        // running.
        if (figure != 0) {
            HostStopRubberBand(static_cast<uint16_t>(figure));
        }
        if (input.kind == kHostInputPoint) {
            if (first) {
                range->x1 = input.x;
                range->y1 = input.y;
                first = false;
                HostResetInputStep();
            } else {
                range->x2 = input.x;
                range->y2 = input.y;
                HostResetInputStep();
                return kPicked;
            }
        } else if (input.kind == kHostInputCommand) {
            switch (input.code) {
                case kHostInputCancel:
                    return kCancelled;
                case kHostInputEnd:
                    return kEnded;
                case kHostInputRestart:
                case kHostInputRestart2:
                    HostResetInputStep();
                    // The next point overwrites the first corner.
                    first = true;
                    break;
                // Other commands just repeat the prompt; at the second corner a new box starts
                // from the same point.
                default:
                    break;
            }
        }
    }
}
