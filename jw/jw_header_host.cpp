// The header on import: reading it and creating the new host drawing that receives the
// converted elements, with the header's paper and scale, then showing that drawing's window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "host/host_drawings.h"
#include "host/host_frames.h"
#include "host/host_messages.h"
#include "host/host_style_tables.h"
#include "host/host_transport.h"
#include "jw/custom_archive.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw/jw_run_link.h"

namespace {

// Turns a header in either format into a host drawing. The reader picked by the format flag fills
// the header's fields, and only when it succeeds are paper, scale, memo and file name copied into
// a settings record and handed to the host to open a window. The host's view commands run before
// and after that opening, in one of two sets, and then the new window is brought forward. The
// drawing's handle travels back to the caller, with 0 standing for a stop request, a failed read
// or a window that did not open.
constexpr uint16_t kImportSettingsCode = 1900;

// Cuts the text to size - 1 bytes so that the closing zero fits: a 10-byte field takes at most 9.
// The size must be at least 1, as size - 1 would wrap round for 0.
void CopyField(char* field, size_t size, const CString& text) {
    const size_t length = std::min(size_t(text.GetLength()), size - 1);
    std::memcpy(field, static_cast<LPCSTR>(text), length);
    field[length] = 0;
}

// The file's name without its folder and extension; both separators count.
CString FileTitle(const CString& path) {
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    // Without a separator slash is -1, so the name starts at 0 and is the whole path.
    CString name = path.Mid(slash + 1);
    const int dot = name.ReverseFind('.');
    // Only the last extension goes: "plan.v2.jww" gives "plan.v2". A dot in first place is kept,
    // so ".jww" does not become an empty title.
    return dot > 0 ? name.Left(dot) : name;
}

bool UsesActiveBinder() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr && app->GetUseActiveBinder() != 0;
}

CString CurrentFilePath() {
    CExtrCmdDLL* app = ConvGetApp();
    return app != nullptr ? app->GetCurrentFilePath() : CString();
}

}  // namespace

uint64_t CJwHeader::Read(CCustomArchive& archive) {
    if (JwIsStopRequested() || archive.IsStoring()) return 0;
    if (!(m_formatFlag == 0 ? ReadJwc(archive) : ReadJww(archive))) return 0;
    return CreateHostDrawing();
}

// Group 0's scale (of a JWC header: its float or WORD scale) was made usable when it was read,
// but a header filled another way may still hold one that is not above 0 or not finite: such a
// scale counts as 1.
double CJwHeader::GetHostDrawingScale() const {
    double groupScale = GetGroupScale(0);
    if (m_formatFlag == 0) groupScale = IsJwcFloatScale() ? GetJwcGroupScaleFloat(0) : GetJwcGroupScaleWord(0);
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(groupScale > 0) || !std::isfinite(groupScale)) return 1.0;
    return JwHostDrawingScale(groupScale);
}

uint64_t CJwHeader::CreateHostDrawing() {
    if (JwIsStopRequested()) return 0;
    auto settings = std::make_unique<HostDrawingSettings>();
    std::memset(settings.get(), 0, sizeof *settings);
    const CString path = CurrentFilePath();
    const CString title = FileTitle(path);
    settings->settingsCode = kImportSettingsCode;
    CopyField(settings->drawingName, sizeof settings->drawingName, path);
    CopyField(settings->cad, sizeof settings->cad, "cad");
    CopyField(settings->titleName, sizeof settings->titleName, title);
    CopyField(settings->name546, sizeof settings->name546, title);
    CopyField(settings->name802, sizeof settings->name802, title);
    CopyField(settings->text1570, sizeof settings->text1570, m_memo);
    const int32_t now = int32_t(uint32_t(uint64_t(std::time(nullptr))));
    settings->created = now;
    settings->changed = now;
    const double scale = GetHostDrawingScale();
    settings->scale = scale;
    settings->paperWidth = m_paperWidth;
    settings->paperHeight = m_paperHeight;
    // Paper size over scale gives the extent in drawing units: a width of 420 at scale 0.01
    // becomes 42000.
    settings->drawingWidth = m_paperWidth / scale;
    settings->drawingHeight = m_paperHeight / scale;
    settings->paperSize = uint16_t(m_hostPaperCode);
    // Asked once, so that the commands before and after the opening come from the same set.
    const bool activeBinder = UsesActiveBinder();
    if (activeBinder) {
        HostViewCommand2();
    } else {
        HostViewCommand1();
    }
    HostSetCommandBusy(1);
    const uint64_t drawing = HostOpenDrawingWindow(settings.get());
    if (drawing == 0) return 0;
    if (activeBinder) {
        HostViewCommand3();
    } else {
        HostViewCommand0(nullptr);
    }
    HostSendMessage(kMsgDrawingUpdate, 0, static_cast<LPARAM>(drawing));
    ActivateDrawingWindow(drawing, 1);
    HostUpdateDrawing2303(drawing);
    HostUpdateDrawing2304(drawing);
    HostUpdateDrawing2305(drawing);
    return drawing;
}

// Returns 1 once a view showing the drawing is activated, 0 when none is found. The active frame
// is searched first, and other frames only if onlyActiveFrame is 0.
int CJwHeader::ActivateDrawingWindow(uint64_t drawing, int onlyActiveFrame) {
    const uint64_t active = HostGetActiveFrame();
    const int views = HostCountFrameViews();
    uint64_t position = active;
    for (int i = 0; i < views && active != 0; ++i) {
        uint64_t shown = 0;
        // The first call starts from the frame itself, each later one from the position returned
        // before.
        position = HostNextFrameView(position, &shown);
        if (position == 0) break;
        if (shown == drawing) {
            HostActivateFrameView(uint16_t(i), 1);
            return 1;
        }
    }
    if (onlyActiveFrame) return 0;
    for (uint64_t frame = HostNextFrame(0); frame != 0; frame = HostNextFrame(frame)) {
        if (frame == active) continue;
        uint64_t shown = 0;
        int index = 0;
        for (uint64_t at = HostNextFrameView(frame, &shown); at != 0; at = HostNextFrameView(at, &shown), ++index) {
            if (shown == drawing) {
                // The frame comes first because the view call receives only an index, not the
                // frame it belongs to.
                HostActivateFrame(frame);
                HostActivateFrameView(uint16_t(index), 1);
                return 1;
            }
        }
    }
    return 0;
}
