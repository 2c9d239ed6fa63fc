// The run state: phases and counts with no progress dialog attached, the flags that Begin
// keeps or clears, and the remembered skip.
#include "conversion/progress_info.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(ProgressInfoCounting, CountsWithoutADialog) {
    CProgressInfo progress;
    progress.Begin(1000, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(progress.IsComplete());
        progress.Step(250, 0);
    }
    EXPECT_EQ(progress.GetCount(), 1000);
    EXPECT_EQ(progress.GetPercent(), 100);
    EXPECT_TRUE(progress.IsComplete());
}

struct StepCase {
    int total;
    int steps[4];
    int count;
    int percent;
};

class ProgressInfoSteps : public testing::TestWithParam<StepCase> {};

TEST_P(ProgressInfoSteps, AddsOnlyPositiveStepsToAPositiveTotal) {
    const StepCase& c = GetParam();
    CProgressInfo progress;
    progress.Begin(c.total, 0);
    for (int n : c.steps) {
        progress.Step(n, 0);
    }
    EXPECT_EQ(progress.GetCount(), c.count);
    EXPECT_EQ(progress.GetPercent(), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressInfoSteps,
                         testing::Values(StepCase{3, {1, 0, 0, 0}, 1, 33},     // floor of the percent
                                         StepCase{10, {5, 5, 5, 0}, 15, 150},  // past the total, not clipped
                                         StepCase{0, {5, 5, 0, 0}, 0, 0},      // a phase of total 0 counts nothing
                                         StepCase{-4, {5, 0, 0, 0}, 0, 0},     // nor does a negative total
                                         StepCase{10, {-3, 0, 2, 0}, 2, 20},   // steps of 0 or less add nothing
                                         StepCase{200, {1, 1, 1, 0}, 3, 1}));  // 1.5 % shows as 1

// The percent is computed again only when the count leaves the counts known to show the same
// one: after every step it must still be the floor of count / total x 100, whatever the total
// and the step sizes, and it must fall again when the count wraps.
TEST(ProgressInfoCounting, ThePercentFollowsEveryStep) {
    for (const int total : {7, 99, 101, 2999}) {
        for (const int stride : {1, 3, 50}) {
            CProgressInfo progress;
            progress.Begin(total, 0);
            for (int count = stride; count <= 2 * total + 60; count += stride) {
                progress.Step(stride, 0);
                const int expected = static_cast<int>(std::floor(double(count) / double(total) * 100.0));
                ASSERT_EQ(progress.GetPercent(), expected) << "total " << total << " count " << count;
            }
        }
    }
    CProgressInfo progress;
    progress.Begin(INT_MAX, 0);
    const int percents[] = {100, 200, 99};  // the third step wraps the unsigned count
    for (const int percent : percents) {
        progress.Step(INT_MAX, 0);
        EXPECT_EQ(progress.GetPercent(), percent);
    }
}

TEST(ProgressInfoCounting, PumpOnlyStepsLeaveTheCountAlone) {
    CProgressInfo progress;
    progress.Begin(10, 0);
    progress.Step(4, 1);
    EXPECT_EQ(progress.GetCount(), 0);
}

TEST(ProgressInfoCounting, BeginRestartsTheCount) {
    CProgressInfo progress;
    progress.Begin(10, 0);
    progress.Step(10, 0);
    progress.Begin(20, 1);
    EXPECT_EQ(progress.GetCount(), 0);
    EXPECT_EQ(progress.GetPercent(), 0);
    EXPECT_FALSE(progress.IsComplete());
}

TEST(ProgressInfoFlags, BeginClearsStopAndDoneUnlessAskedToKeepThem) {
    CProgressInfo progress;
    progress.SetStopRequested(1);
    progress.SetDone(1);
    progress.Begin(5, 1);
    EXPECT_EQ(progress.IsStopRequested(), 1);
    EXPECT_EQ(progress.IsDone(), 1);
    progress.Begin(5, 0);
    EXPECT_EQ(progress.IsStopRequested(), 0);
    EXPECT_EQ(progress.IsDone(), 0);
}

TEST(ProgressInfoFlags, StartsAsAnImportThatAsksOnTheFirstError) {
    CProgressInfo progress;
    EXPECT_EQ(progress.GetAskOnError(), 1);
    EXPECT_EQ(progress.IsImportRun(), 1);
    EXPECT_EQ(progress.IsStopRequested() | progress.IsSkipRequested() | progress.IsDone(), 0);
    EXPECT_EQ(progress.IsSeveralFiles() | progress.IsLastFile() | progress.GetLogMode(), 0);
    EXPECT_EQ(progress.GetDiscardImages(), 0);
}

TEST(ProgressInfoFlags, TheFirstSkipIsRememberedForGood) {
    CProgressInfo progress;
    progress.SetSkip(0);
    EXPECT_EQ(progress.GetErrorControl().GetRememberedSkip(), 0);
    progress.SetSkip(1);
    progress.SetSkip(0);
    EXPECT_EQ(progress.IsSkipRequested(), 0);
    EXPECT_EQ(progress.GetErrorControl().GetRememberedSkip(), 1);
}

TEST(ProgressInfoDialog, WithoutADialogPhasesAndPumpingDoNothing) {
    CProgressInfo progress;
    progress.SetPhase(kPhaseBlocks);
    progress.PumpMessage();
    progress.AttachDialog(nullptr);
    EXPECT_TRUE(progress.GetPhaseText().IsEmpty());
    EXPECT_EQ(progress.GetDialog(), nullptr);
}

}  // namespace
