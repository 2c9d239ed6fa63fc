// The export range: the blue frame of an A3 drawing at 1:1 searched about its centre, the whole
// drawing without the blue-frame rule, and the rectangle the user picks in the drawing's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/host_cursor_figures.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_frames.h"
#include "host/host_messages.h"
#include "host/host_search.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_input.h"
#include "hostsim/sim_lists.h"
#include "rule_dialog_driver.h"

namespace {

using namespace rule_dialog_test;

class ExportRangeTest : public RuleFixture {
protected:
    uint64_t MakeA3() {
        const uint64_t drawing = host_->Drawings().Create("a3");
        host_->Drawings().SetCurrent(drawing);
        auto& settings = host_->Drawings().Find(drawing)->settings;
        settings.drawingWidth = 420;
        settings.drawingHeight = 297;
        MakeDrawing();
        return drawing;
    }
    void MakeDrawing() {
        inside_ = HostAddLine({0, 0}, {10, 10});
        outside_ = HostAddLine({300, 0}, {310, 0});
    }
    std::vector<uint64_t> Exported() {
        uint64_t* list = App().GetExportList();
        if (list == nullptr) return {};
        const hostsim::SimList* found = host_->Lists().Find(*list);
        return found != nullptr ? found->entities : std::vector<uint64_t>();
    }
    uint64_t inside_ = 0;
    uint64_t outside_ = 0;
};

TEST_F(ExportRangeTest, TheBlueFrameOfAnA3DrawingIsSearchedAboutItsCentre) {
    MakeA3();
    UseApp(1, {{"OUTPUTINSIDEBLUEFRAME", "1"}});
    App().SetLogMode(1);
    App().NewExportList();
    EXPECT_EQ(App().SelectExportRange(), 1);
    const ExportRange range = App().GetExportRange();
    EXPECT_EQ(range.x1, -210);
    EXPECT_EQ(range.y1, -148.5);
    EXPECT_EQ(range.x2, 210);
    EXPECT_EQ(range.y2, 148.5);
    EXPECT_EQ(Exported(), (std::vector<uint64_t>{inside_}));
    App().FreeExportList();
}

TEST_F(ExportRangeTest, WithoutTheBlueFrameEveryEntityIsExportedAndTheRangeStays) {
    MakeA3();
    UseApp(1, {{"OUTPUTINSIDEBLUEFRAME", "0"}});
    App().SetLogMode(1);
    App().SetExportRange({1, 2, 3, 4});
    App().NewExportList();
    EXPECT_EQ(App().SelectExportRange(), 1);
    EXPECT_EQ(App().GetExportRange().x2, 3);
    EXPECT_EQ(Exported(), (std::vector<uint64_t>{inside_, outside_}));
    App().FreeExportList();
}

// The pick runs in the view of the current drawing: a second drawing's view is active at first.
class ExportRangePickTest : public ExportRangeTest {
protected:
    void SetUp() override {
        HostDrawingSettings settings{};
        std::strcpy(settings.drawingName, "picked");
        settings.drawingWidth = 420;
        settings.drawingHeight = 297;
        drawing_ = HostOpenDrawingWindow(&settings);
        MakeDrawing();
        std::strcpy(settings.drawingName, "other");
        HostOpenDrawingWindow(&settings);
        host_->Drawings().SetCurrent(drawing_);
        UseApp(1, {{"USEOUTPUTRANGE", "1"}, {"OUTPUTINSIDEBLUEFRAME", "1"}});
    }
    void Script(const char* text) {
        std::string error;
        ASSERT_TRUE(hostsim::ParseInputScript(text, &hostsim::InteractionOf(host_.Host()).script, &error)) << error;
    }
    hostsim::SimInteraction& Seen() { return hostsim::InteractionOf(host_.Host()); }
    // The texts of the message line since the trace was cleared, each after its kind (0 prompt,
    // 2 command title).
    std::vector<std::string> Shown() {
        const auto line = host_.Trace().Of(kMsgMessageLine);
        const auto& texts = host_->EntityOps().messages;
        std::vector<std::string> shown;
        for (size_t i = 0; i < line.size(); ++i) {
            shown.push_back(std::to_string(line[i].wparam) + " " +
                            Win32SjisToUtf8(texts[texts.size() - line.size() + i]));
        }
        return shown;
    }
    uint64_t drawing_ = 0;
};

// The corners come in either order; restarts, codes and inputs the pick does not know are passed
// over; the box follows the cursor from the first corner of each try.
TEST_F(ExportRangePickTest, TwoPicksGiveTheRectangleInEitherOrder) {
    const struct {
        const char* script;
        ExportRange range;
        size_t figures;
    } cases[] = {
        {"point -5 -5\npoint 20 20\n", {-5, -5, 20, 20}, 1},
        {"point 20 20\npoint -5 -5\n", {20, 20, -5, -5}, 1},
        {"point 100 100\nrestart\ncommand 4\npoint -5 20\ncommand 9\ninput 2 0 7 7\npoint 20 -5\n",
         {-5, 20, 20, -5},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Seen() = hostsim::SimInteraction{};
        Script(c.script);
        App().NewExportList();
        EXPECT_EQ(App().SelectExportRange(), 1);
        const ExportRange range = App().GetExportRange();
        EXPECT_EQ(range.x1, c.range.x1);
        EXPECT_EQ(range.y1, c.range.y1);
        EXPECT_EQ(range.x2, c.range.x2);
        EXPECT_EQ(range.y2, c.range.y2);
        EXPECT_EQ(Exported(), (std::vector<uint64_t>{inside_}));
        EXPECT_TRUE(Seen().script.empty());
        ASSERT_EQ(Seen().figuresStarted.size(), c.figures);
        const auto& figure = Seen().figuresStarted.back();
        uint16_t kind = 0;
        GeoPoint from{};
        std::memcpy(&kind, figure.data(), sizeof kind);
        std::memcpy(&from, figure.data() + 18, sizeof from);
        EXPECT_EQ(kind, kHostFigureBox);
        EXPECT_EQ(from.x, c.range.x1);
        EXPECT_EQ(from.y, c.range.y1);
        EXPECT_TRUE(Seen().figures.empty());  // every box was taken away again
        App().FreeExportList();
    }
}

// The prompts, the view of the current drawing made active before the first input, and the box
// searched (mode 3) between the picked corners.
TEST_F(ExportRangePickTest, ThePickAsksInTheViewOfTheDrawingAndSearchesTheBox) {
    Script("point 20 20\npoint -5 -5\n");
    host_.Trace().Clear();
    App().NewExportList();
    ASSERT_EQ(App().SelectExportRange(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2 範囲指定", "0 始点を指示して下さい", "0 終点を指示して下さい"}));
    // The view was activated (view 0 of the active frame) before the first input was asked for.
    const std::vector<hostsim::TraceEntry>& all = host_.Trace().Entries();
    const auto firstInput = std::find_if(all.begin(), all.end(),
                                         [](const hostsim::TraceEntry& e) { return e.message == kMsgGetUserInput; });
    EXPECT_NE(std::find_if(all.begin(), firstInput,
                           [](const hostsim::TraceEntry& e) { return e.message == kMsgViewFrame && e.wparam == 6; }),
              firstInput);
    EXPECT_EQ(host_->Drawings().Current(), drawing_);
    const auto searches = host_.Trace().Of(kMsgSearchBox);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(hostsim::RequestValue<uint8_t>(searches[0], 0), kHostSearchModeBox);
    EXPECT_EQ(hostsim::RequestValue<double>(searches[0], 2), 20.0);
    EXPECT_EQ(hostsim::RequestValue<double>(searches[0], 26), -5.0);
    App().FreeExportList();
}

// The end command exports every entity and clears the range; cancel gives up the export, frees
// the list and hands a caption click to the host's active frame.
TEST_F(ExportRangePickTest, EndExportsEverythingAndCancelGivesUp) {
    App().SetExportRange({1, 2, 3, 4});
    Script("point 5 5\nend\n");
    App().NewExportList();
    EXPECT_EQ(App().SelectExportRange(), 1);
    const ExportRange ended = App().GetExportRange();
    EXPECT_EQ(std::vector<double>({ended.x1, ended.y1, ended.x2, ended.y2}), std::vector<double>(4, 0.0));
    EXPECT_EQ(Exported(), (std::vector<uint64_t>{inside_, outside_}));

    Script("cancel\n");
    MSG stale{};
    while (::PeekMessageA(&stale, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
    }
    App().NewExportList();
    const uint64_t list = *App().GetExportList();
    EXPECT_EQ(App().SelectExportRange(), 0);
    EXPECT_EQ(App().GetExportList(), nullptr);
    EXPECT_EQ(host_->Lists().Find(list), nullptr);  // freed
    MSG posted{};
    ASSERT_TRUE(::PeekMessageA(&posted, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<uint64_t>(posted.hwnd), static_cast<uint64_t>(HostGetActiveFrame()));
    EXPECT_EQ(posted.wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(posted.lParam, MAKELPARAM(100, 10));
}

// In log mode the range is automatic even with USEOUTPUTRANGE 1: nobody is asked.
TEST_F(ExportRangePickTest, LogModeNeverAsks) {
    App().SetLogMode(1);
    App().NewExportList();
    host_.Trace().Clear();
    EXPECT_EQ(App().SelectExportRange(), 1);
    EXPECT_TRUE(host_.Trace().Of(kMsgGetUserInput).empty());
    EXPECT_EQ(App().GetExportRange().x2, 210);
    App().FreeExportList();
}

}  // namespace
