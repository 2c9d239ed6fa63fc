// Cursor figures and previews through the substitute host: previews are recorded with the type
// their wrapper sets and never enter the drawing; the figure start sends its conversion message
// only when coordinates are converted; the kept values follow message 102; and the input
// script's lines, its refusals and what a used-up script gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_coordinates.h"
#include "host/host_cursor_figures.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_search.h"
#include "hostsim/host_state.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;
namespace hr = host_record;

// Each record starts zeroed apart from one point, so the type read back after the call can only
// have been written by the wrapper. The host keeps these records in its interaction state, apart
// from the entity store, and that is why the entity counts at the end must not move.
TEST(HostPreview, PreviewsAreRecordedWithTheirTypeAndAddNothingToTheDrawing) {
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    host->Drawings().SetCurrent(drawing);
    const size_t before = host->Entities().Handles(drawing).size();
    struct Case {
        int64_t (*show)(void*);
        uint16_t type;
        uint32_t subcode;
    };
    const Case cases[] = {
        {HostShowTemporaryLine, hr::kLine, 0},
        {HostShowTemporaryLine1, hr::kLine, 1},
        {HostShowTemporaryLine9, hr::kLine, 9},
        {HostShowTemporaryCircle, hr::kCircle, 2},
        {HostShowTemporaryArc, hr::kArc, 3},
        {HostShowTemporaryEllipse, hr::kEllipse, 4},
        {HostShowTemporaryEllipticArc, hr::kEllipticArc, 5},
        {HostShowTemporarySpline, hr::kSpline, 6},
    };
    for (const Case& c : cases) {
        uint8_t record[228] = {};
        hr::SetPoint(record, 32, {1, 2});
        EXPECT_EQ(c.show(record), 1);
        EXPECT_EQ(hr::Type(record), c.type);
    }
    // Text is handled apart from the table because its wrapper expects the type to be set
    // beforehand and sends nothing for a record of another type.
    uint8_t text[228] = {};
    hr::Set<uint16_t>(text, hr::kType, hr::kText);
    hr::SetText(text, "abc");
    EXPECT_EQ(HostShowTemporaryText(text), 1);
    const auto& previews = hostsim::InteractionOf(host.Host()).previews;
    // The eight table cases plus the text make nine previews. The size is asserted, not just
    // expected, because the loop below indexes the list.
    ASSERT_EQ(previews.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(previews[i].subcode, cases[i].subcode);
        EXPECT_EQ(hr::Type(previews[i].bytes.data()), cases[i].type);
        // The kept copy is as long as the record size of its type, not the 228 bytes of the buffer
        // that was passed in.
        EXPECT_EQ(previews[i].bytes.size(), static_cast<size_t>(HostEntityRecordSize(cases[i].type)));
    }
    EXPECT_EQ(previews.back().text, "abc");
    EXPECT_EQ(host->Entities().Handles(drawing).size(), before);
    // This compares the count over all drawings with the count of one. They agree because the test
    // creates a single drawing and adds nothing to it.
    EXPECT_EQ(host->Entities().Count(), before);
}

// Figures 7 and 8 give each value its own 64-bit slot; a 32-bit value is sign-extended.
TEST(HostPreview, FigureRequestsGiveEachValueItsOwnSlot) {
    TestHost host;
    int anchor = 0;
    // The doubles are compared by bit pattern, so a value that was rounded or converted on its way
    // into the slot would fail.
    const double x = 1.5, y = -2.25, value = 0.75;
    EXPECT_EQ(HostShowTemporaryFigure7(&anchor, -9, {x, y}, -3, 7), 1);
    EXPECT_EQ(HostShowTemporaryFigure8({x, y}, value, 5), 1);
    const auto previews = host.Trace().Of(kMsgShowTemporaryFigure);
    ASSERT_EQ(previews.size(), 2u);
    // Figure 7 fills six slots, 48 bytes, and figure 8 fills four, 32 bytes. The -9 must arrive as
    // 0xFFFFFFFFFFFFFFF7, which shows that the whole slot is written and not just its low half.
    const std::vector<std::vector<uint64_t>> expected = {
        {reinterpret_cast<uintptr_t>(&anchor), uint64_t(-9), std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y),
         uint64_t(-3), 7},
        {std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y), std::bit_cast<uint64_t>(value), 5},
    };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(previews[i].wparam);
        // A request of the wrong length stops the test here, before the slot reads below could run
        // past its end.
        ASSERT_EQ(previews[i].request.size(), expected[i].size() * 8);
        for (size_t slot = 0; slot < expected[i].size(); ++slot) {
            EXPECT_EQ(hostsim::RequestValue<uint64_t>(previews[i], slot * 8), expected[i][slot]) << slot;
        }
    }
}

// Where a slot holds a narrower integer, upper bytes that are neither its zero nor its sign
// extension (what a request left uninitialised or packed too tight carries) are misuse.
TEST(HostRequestSlots, StrayUpperBytesOfANarrowSlotAreMisuse) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wparam;
        size_t slot;                     // the narrow slot
        std::vector<uint64_t> accepted;  // zero- and sign-extended values
        uint64_t stray;                  // an accepted value with stray upper bytes
    };
    // A stray value keeps valid low bits and spoils the rest. In 0xFFFFFFFF00000007 the low 32
    // bits are 7, which is not negative, so the ones above are no sign extension. In
    // 0x00000001FFFFFFFD the low half is -3, but the upper half is neither zero nor all ones. For
    // a 16-bit slot, 0x0000000100000002 fails through bit 32 alone.
    const Case cases[] = {
        {"group name, 16-bit group", kMsgLayerGroupName, 0, 1, {5, 66}, 0x5577000000000005},
        {"figure 7, first 32-bit value", kMsgShowTemporaryFigure, 7, 4, {7, uint64_t(-3)}, 0xFFFFFFFF00000007},
        {"figure 7, second 32-bit value", kMsgShowTemporaryFigure, 7, 5, {7, uint64_t(-3)}, 0x00000001FFFFFFFD},
        {"figure 8, 32-bit value", kMsgShowTemporaryFigure, 8, 3, {5, uint64_t(-1)}, 0x0000000700000005},
        {"end symbol scale, 32-bit end", kMsgEndSymbolValue, 4, 1, {0, 1}, 0x5577000000000001},
        {"length conversion, 16-bit group", kMsgConvertLength, 0, 0, {0, 2}, 0x0000000100000002},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> values = c.accepted;
        values.push_back(c.stray);
        for (const uint64_t value : values) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(value));
            // Each value gets its own host, so a diagnostic expected for one value cannot cover
            // for another.
            TestHost host;
            const uint64_t drawing = host->Drawings().Create("a");
            uint8_t line[228] = {};
            hr::Set<uint16_t>(line, hr::kType, hr::kLine);
            const uint64_t entity = host->Entities().Create(drawing, line, sizeof line);
            host->Entities().Find(entity)->complete = true;
            char name[300] = {};
            double number = 1;
            // The other slots of each request: the drawing and a name buffer; the entity and a
            // scale; a length to convert.
            uint64_t request[6] = {};
            // The figure messages need nothing here: their other slots stay zero, and the host
            // still answers 1.
            if (c.message == kMsgLayerGroupName) {
                request[0] = drawing;
                request[2] = reinterpret_cast<uintptr_t>(name);
            } else if (c.message == kMsgEndSymbolValue) {
                request[0] = entity;
                request[2] = reinterpret_cast<uintptr_t>(&number);
            } else if (c.message == kMsgConvertLength) {
                request[1] = reinterpret_cast<uintptr_t>(&number);
            }
            request[c.slot] = value;
            // The expectation has to be registered before the message is sent. The answer below is
            // 1 for stray values too, so the misuse shows only in the diagnostic.
            if (value == c.stray) host.ExpectDiagnostic("stray upper bytes");
            // The message is sent directly, because the wrappers fill whole slots and could not
            // produce the stray bytes.
            EXPECT_EQ(SendMessageA(host->Window(), c.message, c.wparam, reinterpret_cast<LPARAM>(request)), 1);
        }
    }
}

TEST(HostPreview, ATextPreviewOfAnotherTypeAnswersTheTypeWithoutSending) {
    TestHost host;
    uint8_t line[228] = {};
    hr::Set<uint16_t>(line, hr::kType, hr::kLine);
    // The 1 is the record's type handed back, not the host's answer. A caller cannot tell it from
    // the 1 of a preview that was sent, so the empty trace is what proves that nothing went out.
    EXPECT_EQ(HostShowTemporaryText(line), 1);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

TEST(HostPreview, ARecordOfTheWrongTypeForItsSubcodeIsMisuse) {
    TestHost host;
    uint8_t circle[228] = {};
    hr::Set<uint16_t>(circle, hr::kType, hr::kCircle);
    host.ExpectDiagnostic("a record of type 3 under subcode 0");
    // The request bypasses the wrappers, which set the type themselves and so never pair a circle
    // with subcode 0, the one used for lines.
    EXPECT_EQ(HostSendMessage(kMsgShowTemporaryFigure, 0, HostAddressParam(circle)), 0);
}

TEST(HostCursorFigure, TheConversionMessageComesFirstOnlyWhenCoordinatesAreConverted) {
    // Of the three settings, only the records flag adds message 23 before the start message 0. The
    // per-group flag alone must behave like no flag at all.
    for (uint16_t flags : {uint16_t{0}, kHostCoordPerGroup, kHostCoordRecords}) {
        TestHost host;
        host->Coordinates().flags = flags;
        HostFigureRecord record{};
        record.kind = kHostFigureBox;
        const int64_t id = HostStartRubberBand(&record);
        EXPECT_GT(id, 0);
        std::vector<WPARAM> sent;
        for (const auto& entry : host.Trace().Of(kMsgCursorFigure)) {
            sent.push_back(entry.wparam);
        }
        // The vectors are compared in order, so a conversion message sent after the start would
        // fail as surely as a missing one.
        const std::vector<WPARAM> expected =
            (flags & kHostCoordRecords) ? std::vector<WPARAM>{23, 0} : std::vector<WPARAM>{0};
        EXPECT_EQ(sent, expected) << flags;
        // The start answers a 64-bit id, while the stop takes 16 bits, hence the cast. The figure
        // list must then be empty, which shows that the id named the figure just started.
        EXPECT_EQ(HostStopRubberBand(static_cast<uint16_t>(id)), 1);
        EXPECT_TRUE(hostsim::InteractionOf(host.Host()).figures.empty());
    }
}

TEST(HostCursorFigure, KeptValuesAreAskedForOnlyWhile102AnswersZero) {
    TestHost host;
    EXPECT_EQ(HostRubberBandValue104(), 1.0);
    EXPECT_TRUE(host.Trace().Of(kMsgCursorFigure).size() == 1);  // 102 only: the host answers 1
    // The fixed answer holds for the message as a whole, whatever its wparam, so 102 and the 104
    // that follows both get 0. The value stays 1.0 all the same, and the last wparam shows that
    // 104 was really asked.
    host->SetAnswer(kMsgCursorFigure, 0);
    EXPECT_EQ(HostRubberBandValue104(), 1.0);
    EXPECT_EQ(host.Trace().Of(kMsgCursorFigure).back().wparam, 104u);
    EXPECT_EQ(HostStartRubberBandFigure601(nullptr), 0);
}

TEST(HostCursorFigure, StoppingAFigureThatIsNotThereIsMisuse) {
    TestHost host;
    host.ExpectDiagnostic("no figure 9");
    EXPECT_EQ(HostStopRubberBand(9), 0);
    // Stopping all figures when there are none is allowed: it answers 1 and adds no second
    // diagnostic.
    EXPECT_EQ(HostStopRubberBands(), 1);
}

TEST(InputScript, LinesBecomeInputsAndUnknownLinesAreRefusedByNumber) {
    std::deque<hostsim::SimInputStep> steps;
    std::string error;
    // The script mixes in what the parser must skip or trim: a comment line, a blank line,
    // surrounding spaces, a trailing comment and a carriage return before the line feed.
    ASSERT_TRUE(hostsim::ParseInputScript(
        "# corners\npoint 1.5 -2\n\n  end  \ncancel\nrestart # again\ncommand 4\ninput 5 7 0 0\r\n", &steps, &error))
        << error;
    // Each row is kind, code, x and y. A point gives kind 1 with its coordinates. The named words
    // and "command" give kind 5 with a code: cancel 1, end 2, restart 3, and "command 4" its own
    // number. The "input" line gives all four values directly.
    const std::vector<std::vector<double>> expected = {{1, 0, 1.5, -2}, {5, 2, 0, 0}, {5, 1, 0, 0},
                                                       {5, 3, 0, 0},    {5, 4, 0, 0}, {5, 7, 0, 0}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(
            (std::vector<double>{double(steps[i].kind), double(steps[i].code), steps[i].point.x, steps[i].point.y}),
            expected[i]);
    }
    // These cover too few and too many coordinates, an unknown word after a valid line, and a
    // number that does not parse.
    for (const char* bad : {"point 1\n", "point 1 2 3\n", "end\nclick 1 2\n", "command x\n"}) {
        steps.clear();
        EXPECT_FALSE(hostsim::ParseInputScript(bad, &steps, &error)) << bad;
    }
    EXPECT_NE(error.find("input line 1"), std::string::npos) << error;
}

TEST(InputScript, AUsedUpScriptCancelsAndIsNoted) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(hostsim::ParseInputScript("point 3 4\n", &hostsim::InteractionOf(host.Host()).script, &error));
    HostUserInput input{};
    EXPECT_EQ(HostGetUserInput(&input), kHostInputPoint);
    EXPECT_EQ(input.Point().x, 3);
    EXPECT_EQ(input.Point().y, 4);
    GeoPoint cursor{};
    // Taking a point from the script also moves the cursor there, so point 105 gives the same x as
    // the input just read.
    HostRubberBandPoint105(&cursor);
    EXPECT_EQ(cursor.x, 3);
    // With its one line used, the script answers with a cancel command instead of waiting, so a
    // command that keeps asking for input can still end. The diagnostic keeps this from passing
    // unnoticed.
    host.ExpectDiagnostic("no input left in the script");
    EXPECT_EQ(HostGetUserInput(&input), kHostInputCommand);
    EXPECT_EQ(uint16_t{input.code}, kHostInputCancel);
}

}  // namespace
