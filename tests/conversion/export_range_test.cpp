// The export range: the blue frame of an A3 drawing at 1:1 searched about its centre, and the
// whole drawing without the blue-frame rule.
#include <gtest/gtest.h>

#include "host/host_entity_ops.h"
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
        inside_ = HostAddLine({0, 0}, {10, 10});
        outside_ = HostAddLine({300, 0}, {310, 0});
        return drawing;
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

}  // namespace
