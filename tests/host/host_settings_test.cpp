// Host settings through the substitute host: texts copied within the caller's capacity, numbers
// parsed from their texts, writes formatted, the system data folder built from the folders of a
// temporary home (refused when it does not fit), text styles, the current layer group, folder
// queries, dimension attributes scaled both ways and the command input steps.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/host_messages.h"
#include "host/host_settings.h"
#include "hostsim/sim_settings.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// Gives every test its own substitute host and a short way to the settings that host answers from.
// The tests fill those settings, call a wrapper, and then compare its result, the stored settings
// and the trace of messages.
class HostSettings : public ::testing::Test {
protected:
    hostsim::SimSettings& Settings() { return host.Host().Settings(); }
    TestHost host;
};

TEST_F(HostSettings, TextIsCutAtTheCapacityAndTerminated) {
    Settings().SetSystem("SYSTEM", "KEY", "abcdefgh");
    Settings().SetUser("USER", "KEY", "xyz");
    char buffer[8];
    // The filler shows how far a read writes: with capacity 5 the text takes four characters and
    // the terminator, and buffer[5] must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(HostReadSystemSetting("SYSTEM", "KEY", buffer, 5), 1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(HostReadUserSetting("USER", "KEY", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(HostReadUserSetting("SYSTEM", "KEY", buffer, sizeof buffer), 0);  // other store
    // A key that is not found leaves the text of the previous read in the buffer.
    EXPECT_STREQ(buffer, "xyz");
    host.Trace().Clear();
    // A capacity of 0 or a null buffer is refused before the host is asked, as the empty trace
    // shows.
    EXPECT_EQ(HostReadSystemSetting("SYSTEM", "KEY", buffer, 0), 0);
    EXPECT_EQ(HostReadSystemSetting("SYSTEM", "KEY", nullptr, 8), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

// A text with the integer and the real number expected from it. The integer reading of "2.5" stops
// at the point and gives 2, and a text without a leading number counts as 0.
struct NumberCase {
    const char* text;
    int32_t integer;
    double real;
};

TEST_F(HostSettings, NumbersAreTheLeadingValueOfTheText) {
    const NumberCase cases[] = {
        {"42", 42, 42.0}, {"-7 mm", -7, -7.0}, {"2.5", 2, 2.5}, {"abc", 0, 0.0}, {"", 0, 0.0},
    };
    for (const NumberCase& c : cases) {
        Settings().SetUser("S", "N", c.text);
        // Starting from 99 makes a parsed 0 distinguishable from an output that was never written.
        int32_t integer = 99;
        double real = 99;
        EXPECT_EQ(HostReadUserSettingInt("S", "N", &integer), 1) << c.text;
        EXPECT_EQ(HostReadUserSettingDouble("S", "N", &real), 1) << c.text;
        EXPECT_EQ(integer, c.integer) << c.text;
        EXPECT_EQ(real, c.real) << c.text;
    }
    int32_t kept = 99;
    double keptReal = 99;
    // A missing key returns 0 and keeps the caller's value, unlike "abc" or an empty text, which
    // return 1 and store 0. Callers can therefore set a default before reading.
    EXPECT_EQ(HostReadSystemSettingInt("S", "MISSING", &kept), 0);
    EXPECT_EQ(HostReadSystemSettingDouble("S", "MISSING", &keptReal), 0);
    EXPECT_EQ(kept, 99);
    EXPECT_EQ(keptReal, 99);
}

TEST_F(HostSettings, WritesAreFormattedAndReadBack) {
    EXPECT_EQ(HostWriteSettingInt("DIM", "A", -12), 1);
    EXPECT_EQ(HostWriteSettingDouble("DIM", "B", 0.25), 1);
    // A large number shows the choice of notation: the text is the short "1e+20", not a one with
    // twenty zeros.
    EXPECT_EQ(HostWriteSettingDouble("DIM", "C", 1e20), 1);
    EXPECT_EQ(HostWriteSetting("DIM", "D", "text"), 1);
    EXPECT_EQ(Settings().user.at({"DIM", "A"}), "-12");
    EXPECT_EQ(Settings().user.at({"DIM", "B"}), "0.25");
    EXPECT_EQ(Settings().user.at({"DIM", "C"}), "1e+20");
    char buffer[16];
    EXPECT_EQ(HostReadUserSetting("DIM", "D", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "text");
}

// The folder is kept for the program's life once built, so one test walks its whole story from
// an empty cache (an earlier test may have built it) and leaves the cache empty again.
TEST_F(HostSettings, SystemDataFolderIsBuiltOnceAndRefusedWhenTooLong) {
    HostForgetSystemDataFolder();
    // The process id keeps test runs that share the temporary folder out of each other's way.
    const auto base = std::filesystem::temp_directory_path() / ("host2style-" + std::to_string(::getpid()));
    Settings().SetSystem("SYSTEM", "HOMEDIR", std::string(200, 'h'));
    Settings().SetSystem("SYSTEM", "SYSDATADIR", std::string(58, 'd'));  // 200 + 58 + 2 = 260
    // The refusal must not be remembered: after the settings are corrected, the same call has to
    // build the folder.
    EXPECT_EQ(HostGetSystemDataFolder(), nullptr);

    ASSERT_TRUE(Settings().UseFolders(base.string(), "sysdata"));
    EXPECT_TRUE(std::filesystem::is_directory(base / "sysdata"));
    const char* folder = HostGetSystemDataFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(std::string(folder), base.string() + "\\sysdata\\");

    // With the folder already built, a changed setting has no effect and no message is sent. Only
    // forgetting the folder makes the settings count again.
    Settings().SetSystem("SYSTEM", "SYSDATADIR", "other");
    host.Trace().Clear();
    EXPECT_EQ(std::string(HostGetSystemDataFolder()), base.string() + "\\sysdata\\");
    EXPECT_TRUE(host.Trace().Messages().empty());

    char buffer[260];
    EXPECT_EQ(HostGetOpenFolder(buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), base.string());
    EXPECT_EQ(HostGetFolder1970(buffer, 4), 0);  // does not fit
    std::filesystem::remove_all(base);
    // The remembered path names a folder that has just been removed, so it must not reach a later
    // test in the same process.
    HostForgetSystemDataFolder();
}

TEST_F(HostSettings, FolderQueriesSendNothingWithoutABuffer) {
    char buffer[8];
    EXPECT_EQ(HostGetSaveFolder(nullptr, 260), 0);
    EXPECT_EQ(HostGetFolder1958(buffer, 0), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

TEST_F(HostSettings, TextStylesAreReadWithinTheCount) {
    for (const char* name : {"first", "second", "third"}) {
        HostTextStyleEntry entry{};
        // The entry starts zeroed and the last byte is left out of the copy, so the name is
        // terminated even if it fills the field.
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        Settings().textStyles.push_back(entry);
    }
    EXPECT_EQ(HostCountTextStyles(), 3);
    HostTextStyleEntry entry{};
    EXPECT_NE(HostReadTextStyle(2, &entry), 0);  // count - 1: the last entry
    EXPECT_STREQ(entry.name, "third");
    host.Trace().Clear();
    // Index 3 equals the count, so the host is asked for the count and nothing more. The index -1
    // and the null entry are refused without any message, which leaves one message for all three
    // calls.
    EXPECT_EQ(HostReadTextStyle(3, &entry), 0);
    EXPECT_EQ(HostReadTextStyle(-1, &entry), 0);
    EXPECT_EQ(HostReadTextStyle(0, nullptr), 0);
    EXPECT_EQ(host.Trace().Of(kMsgTextStyles).size(), 1u);  // only the count for 3
    EXPECT_EQ(HostGetCurrentTextStyle(), 0);
    // Reading counts from 0, where 2 is the last of three styles, but selecting refuses 0 as well
    // as 4. An index used for reading cannot be passed on to selecting as it stands.
    EXPECT_EQ(HostSelectTextStyle(4), 0);
    EXPECT_EQ(HostSelectTextStyle(0), 0);
    EXPECT_EQ(HostSelectTextStyle(2), 1);
    EXPECT_EQ(HostGetCurrentTextStyle(), 2);
}

TEST_F(HostSettings, CurrentGroupAndLayerCountFromOne) {
    host->Drawings().Create("a");
    // A group has 16 layers, and the stored number counts from 0: 35 = 2 * 16 + 3 gives group 3,
    // layer 4. The pair 15 and 16 checks the step from the last layer of one group to the first of
    // the next.
    const struct { int32_t n, group, layer; } cases[] = {{35, 3, 4}, {0, 1, 1}, {15, 1, 16}, {16, 2, 1}};
    for (const auto& c : cases) {
        host->Drawings().Find(host->Drawings().Current())->layers->currentLayer = static_cast<uint16_t>(c.n);
        int32_t group = 0, layer = 0;
        HostGetCurrentGroupAndLayer(&group, &layer);
        EXPECT_EQ(group, c.group) << c.n;
        EXPECT_EQ(layer, c.layer) << c.n;
    }
}

// Copies the double out because offsets such as 202 are not multiples of 8, so the block cannot
// simply be read as an array of doubles.
double LengthAt(const uint8_t* block, size_t offset) {
    double value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

TEST_F(HostSettings, DimensionLengthsAreScaledBothWays) {
    const uint64_t drawing = host->Drawings().Create("a");
    // With scale 50, getting divides and setting multiplies: 10 / 50 = 0.2 for the caller and 0.2
    // * 50 = 10 back in the host.
    host->Drawings().Find(drawing)->settings.scale = 50;
    for (size_t offset : kDimLengthOffsets) {
        const double length = 10.0;
        std::memcpy(Settings().dimLengths.data() + offset, &length, sizeof length);
    }
    // This byte must come through both directions unchanged, which shows that only the listed
    // offsets are scaled.
    Settings().dimLengths[80] = 0x5A;  // not a length
    // Byte 101 of the style, like byte 127 of the record below, is the last one of its block, so a
    // copy that ends too early is noticed.
    Settings().dimStyle[101] = 7;
    Settings().dimText.a = 1;
    Settings().dimText.b = 2;
    Settings().dimText.record[127] = 3;

    uint64_t a = 0, b = 0;
    uint8_t record[128] = {}, style[102] = {}, lengths[228] = {};
    ASSERT_EQ(HostGetDimensionAttributes(&a, &b, record, style, lengths), 1);
    for (size_t offset : kDimLengthOffsets) {
        EXPECT_DOUBLE_EQ(LengthAt(lengths, offset), 0.2) << offset;
    }
    EXPECT_EQ(lengths[80], 0x5A);
    EXPECT_EQ(style[101], 7);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(record[127], 3);

    // Emptying the host's block ensures that the 10.0 and the 0x5A found below were put there by
    // the set call.
    Settings().dimLengths.fill(0);
    ASSERT_EQ(HostSetDimensionAttributes(&a, &b, record, style, lengths), 1);
    EXPECT_DOUBLE_EQ(LengthAt(Settings().dimLengths.data(), 202), 10.0);
    EXPECT_DOUBLE_EQ(LengthAt(lengths, 202), 0.2);  // the caller's block stays unchanged
    EXPECT_EQ(Settings().dimLengths[80], 0x5A);
    EXPECT_EQ(host.Trace().Messages().back(), 1849u);
}

TEST_F(HostSettings, DimensionAttributesRefuseWithoutScaleOrArgument) {
    uint64_t a = 0, b = 0;
    uint8_t record[128] = {}, style[102] = {}, lengths[228] = {};
    EXPECT_EQ(HostGetDimensionAttributes(&a, &b, record, style, lengths), 0);  // no drawing
    const uint64_t drawing = host->Drawings().Create("a");
    // Lengths are divided by the scale when read, so a scale of 0 has to be refused in both
    // directions.
    host->Drawings().Find(drawing)->settings.scale = 0;
    host.Trace().Clear();
    EXPECT_EQ(HostGetDimensionAttributes(&a, &b, record, style, lengths), 0);
    EXPECT_EQ(HostSetDimensionAttributes(&a, &b, record, style, lengths), 0);
    host->Drawings().Find(drawing)->settings.scale = 1;
    EXPECT_EQ(HostGetDimensionAttributes(&a, nullptr, record, style, lengths), 0);
    EXPECT_EQ(HostWriteDimensionAttributes(&a, &b, record, style, lengths, -1), 0);
    EXPECT_EQ(HostWriteDimensionAttributes(&a, &b, nullptr, style, lengths, 1), 0);
    // The refused calls may look up the scale, but no message that reads or writes the attributes
    // themselves may appear.
    for (UINT message : host.Trace().Messages()) {
        EXPECT_TRUE(message == 1842u || message == 2085u) << message;  // only the settings reads
    }
}

TEST_F(HostSettings, InputStepsStayWithinTheCount) {
    Settings().inputStepCount = 3;
    // A step above the count is refused after asking for the count alone, so the step in the host
    // is not touched.
    EXPECT_EQ(HostSetInputStep(4), 0);
    EXPECT_EQ(host.Trace().Messages(), std::vector<UINT>{kMsgGetInputStepCount});
    // Step 0 is refused too, so clearing the step goes through the separate reset, which stores
    // -1.
    EXPECT_EQ(HostSetInputStep(0), 0);
    EXPECT_EQ(HostSetInputStep(3), 1);
    EXPECT_EQ(Settings().inputStep, 3);
    EXPECT_EQ(HostResetInputStep(), 1);
    EXPECT_EQ(Settings().inputStep, -1);
    // The last step is the count itself, here 3, because steps are numbered from 1.
    EXPECT_EQ(HostSetLastInputStep(), 1);
    EXPECT_EQ(Settings().inputStep, 3);
}

TEST_F(HostSettings, ViewPointsNeedAnActiveView) {
    const int32_t point[2] = {3, 4};
    double drawingPoint[2] = {9, 9};
    EXPECT_EQ(HostViewPointToDrawing(point, drawingPoint), 0);
    // The host answers with the address of the converted pair, so the array is static and stays
    // valid while that answer is in place.
    static const double converted[2] = {1.5, -2.5};
    host->SetAnswer(kMsgGetActiveView, 0x5000);
    host->SetAnswer(kMsgScreenToDrawing, static_cast<LRESULT>(reinterpret_cast<uintptr_t>(converted)), 8);
    EXPECT_EQ(HostViewPointToDrawing(point, drawingPoint), 1);
    EXPECT_EQ(drawingPoint[0], 1.5);
    EXPECT_EQ(drawingPoint[1], -2.5);
    const auto sent = host.Trace().Of(kMsgScreenToDrawing);
    ASSERT_EQ(sent.size(), 1u);
    // The handle is only passed on as the wparam, so a made-up number can stand for the active
    // view here.
    EXPECT_EQ(sent[0].wparam, 0x5000u);
    int32_t request[2];
    std::memcpy(request, sent[0].request.data(), sizeof request);
    EXPECT_EQ(request[0], 3);
    EXPECT_EQ(request[1], 4);
}

}  // namespace

namespace {

// Adds three nested windows to the host window: an area, a frame in it and a view in the frame.
// The frame command is answered with the area, from which the cursor's view is searched.
// Conversions give the same fixed pair each time, so the tests judge the coordinates sent rather
// than the result.
class HostCursor : public HostSettings {
protected:
    HWND Child(HWND parent, int x, int y, int width, int height) {
        return CreateWindowExA(0, hostsim::kViewClassName, "", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                               nullptr, nullptr, nullptr);
    }
    void SetUp() override {
        area = Child(host->Window(), 10, 10, 600, 400);
        // The frame covers 20 to 320 across and 20 to 220 down in the area, which leaves room
        // beside it where no view lies.
        frame = Child(area, 20, 20, 300, 200);
        view = Child(frame, 0, 0, 300, 200);
        host->SetAnswer(kMsgFrameCommand, static_cast<LRESULT>(reinterpret_cast<uintptr_t>(area)));
        host->SetAnswer(kMsgScreenToDrawing, static_cast<LRESULT>(reinterpret_cast<uintptr_t>(converted)), 8);
    }
    // Turns a window's client point into screen coordinates, which SetCursorPos takes, so the
    // tests hold wherever the host window stands.
    POINT ScreenOf(HWND window, int x, int y) {
        POINT point{x, y};
        ClientToScreen(window, &point);
        return point;
    }
    static constexpr double converted[2] = {7.0, 8.0};
    HWND area = nullptr, frame = nullptr, view = nullptr;
};

TEST_F(HostCursor, CursorOverAViewIsConvertedInItsClientCoordinates) {
    const POINT screen = ScreenOf(view, 5, 6);
    SetCursorPos(screen.x, screen.y);
    double point[2] = {0, 0};
    ASSERT_EQ(HostCursorToDrawing(point), 1);
    EXPECT_EQ(point[0], 7.0);
    EXPECT_EQ(point[1], 8.0);
    const auto sent = host.Trace().Of(kMsgScreenToDrawing);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wparam, reinterpret_cast<uintptr_t>(view));
    int32_t request[2];
    std::memcpy(request, sent[0].request.data(), sizeof request);
    // The request holds 5, 6 again, so the cursor's screen position was turned back into the
    // view's client coordinates before it was sent.
    EXPECT_EQ(request[0], 5);
    EXPECT_EQ(request[1], 6);
    EXPECT_EQ(host.Trace().Of(kMsgFrameCommand)[0].wparam, 98u);
}

TEST_F(HostCursor, CursorOutsideTheViewsGivesNothing) {
    // The first point is inside the area of 600 by 400 but beyond the frame, and the second is to
    // the right of the area altogether. Both leave the caller's point as it was and ask for no
    // conversion.
    const POINT cases[] = {ScreenOf(area, 500, 350), ScreenOf(area, 700, 10)};
    for (const POINT& screen : cases) {
        SetCursorPos(screen.x, screen.y);
        double point[2] = {1, 1};
        EXPECT_EQ(HostCursorToDrawing(point), 0);
        EXPECT_EQ(point[0], 1);
    }
    EXPECT_TRUE(host.Trace().Of(kMsgScreenToDrawing).empty());
}

TEST_F(HostCursor, ViewExtentConvertsBothCornersOfTheClientRectangle) {
    double extent[4] = {};
    EXPECT_EQ(HostGetViewDrawingExtent(extent), 0);  // no active view
    host->SetAnswer(kMsgGetActiveView, static_cast<LRESULT>(reinterpret_cast<uintptr_t>(view)));
    ASSERT_EQ(HostGetViewDrawingExtent(extent), 1);
    EXPECT_EQ(extent[2], 7.0);
    EXPECT_EQ(extent[3], 8.0);
    const auto sent = host.Trace().Of(kMsgScreenToDrawing);
    // Both corners get the same answer, so the two requests are what tells them apart: first 0, 0
    // and then 300, 200, the size of the view.
    ASSERT_EQ(sent.size(), 2u);
    int32_t corner[2];
    std::memcpy(corner, sent[0].request.data(), sizeof corner);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    std::memcpy(corner, sent[1].request.data(), sizeof corner);
    EXPECT_EQ(corner[0], 300);
    EXPECT_EQ(corner[1], 200);
}

}  // namespace
