// The pen conversion table's builds: nothing once a stop is requested, else each part in turn.
#include "conversion/pen_conversion_table.h"

#include "conversion/extr_cmd_dll.h"

namespace {

// Passes each build on to the colour, line-type and line-width parts in turn, testing for a stop
// only on entry. With no application, no stop counts as requested.
bool StopRequested() {
    const CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr && app->IsStopRequested();
}

}  // namespace

void PenConversionTable::CopyFormatFlag() {
    m_colors.SetFormatFlag(m_formatFlag);
    m_lineTypes.SetFormatFlag(m_formatFlag);
    m_widths.SetFormatFlag(m_formatFlag);
}

void PenConversionTable::BuildFromJw(const CJwHeader& header) {
    if (StopRequested()) {
        return;
    }
    // The parts test their own copies of the flag while they build, so it is handed over first;
    // SetFormatFlag alone does not reach them.
    CopyFormatFlag();
    m_colors.BuildFromJw(header);
    m_lineTypes.BuildFromJw(header);
    m_widths.BuildFromJw(header);
}

void PenConversionTable::RegisterInHost(uint64_t drawing) {
    if (StopRequested() || drawing == 0 || m_formatFlag == 0) {
        return;
    }
    m_colors.RegisterInHost(drawing);
}

void PenConversionTable::BuildFromHost(CJwHeader& header) {
    if (StopRequested()) {
        return;
    }
    CopyFormatFlag();
    m_colors.BuildFromHost(header);
    m_lineTypes.BuildFromHost(header);
    m_widths.BuildFromHost(header);
}
