// Line-end definitions and word lists of message 1941: the 60-byte definition at its offsets,
// the twelve kinds read through the substitute host, and word lists whose count the reader checks
// against the caller's capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_line_end.h"
#include "host/host_messages.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// The low byte comes first, so the top byte of a double is its last one. Byte 11 ends the angle
// that starts at 4, and byte 35 ends the width that starts at 28, where -2.0 has 0xC0.
TEST(LineEndDefinitionLayout, FieldsLieAtTheirByteOffsets) {
    LineEndDefinition definition{};
    definition.figure = 0x0102;
    definition.style = 0x0304;
    definition.angle = 2.0;  // 0x4000000000000000
    definition.sizeW = -2.0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&definition);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x04);
    EXPECT_EQ(bytes[11], 0x40);
    EXPECT_EQ(bytes[35], 0xC0);
}

TEST(HostLineEnds, EveryKindHasItsDefinitionAndOthersNone) {
    TestHost host;
    // Kinds count from 1 and the array from 0, so index 6 is kind 7; a figure of 0 marks it as
    // undefined.
    host.Host().Styles().lineEnds[6].figure = 0;  // kind 7 not defined
    host.Host().Styles().lineEnds[2].sizeD = 4.25;
    for (int kind = 0; kind <= 13; ++kind) {
        LineEndDefinition definition{};
        // This mark must survive a refused kind, which shows that the caller's definition is left
        // untouched; a defined kind overwrites it with 0.
        definition.style = 0xEEEE;
        const int64_t answer = HostGetLineEndDefinition(static_cast<uint8_t>(kind), &definition);
        const bool defined = kind >= 1 && kind <= 12 && kind != 7;
        EXPECT_EQ(answer != 0, defined) << "kind " << kind;
        EXPECT_EQ(definition.style, defined ? 0 : 0xEEEE) << "kind " << kind;
        if (defined) {
            EXPECT_EQ(definition.figure, kind);
        }
    }
    LineEndDefinition third{};
    ASSERT_NE(HostGetLineEndDefinition(3, &third), 0);
    // Copied to a local first, because EXPECT_EQ takes references and the doubles in this
    // structure are not aligned.
    const double sizeD = third.sizeD;
    EXPECT_EQ(sizeD, 4.25);
    const auto sent = host.Trace().Of(kMsgLineEnds);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().wparam, 4u);
    uint64_t slots[2];
    ASSERT_EQ(sent.back().request.size(), sizeof slots);
    std::memcpy(slots, sent.back().request.data(), sizeof slots);
    EXPECT_EQ(slots[0], 3u);
    // The second slot holds the address of the caller's own definition.
    EXPECT_EQ(slots[1], reinterpret_cast<uintptr_t>(&third));
}

struct WordListCase {
    const char* name;
    // The first word is the count and includes itself, so {3, 10, 20} is a complete list.
    std::vector<uint16_t> list;  // empty: the host has no list
    size_t capacity;
    int32_t result;
};

// A count equal to the capacity still fits. A larger one gives 0 and copies nothing, not even the
// part that would fit: count 5 with capacity 4 leaves the buffer as it was.
TEST(HostLineEnds, WordListReaderRefusesCountsAboveItsCapacity) {
    const WordListCase cases[] = {
        {"fits", {3, 10, 20}, 4, 3},
        {"fills the capacity", {3, 10, 20}, 3, 3},
        {"count above capacity", {5, 1, 2, 3, 4}, 4, 0},
        {"first word 0", {0, 7}, 4, 0},
        {"no list", {}, 4, 0},
    };
    for (const WordListCase& c : cases) {
        TestHost host;
        if (!c.list.empty()) {
            host.Host().Styles().wordLists[9] = c.list;
        }
        // One word more than the capacity, so that a write past the end shows up as a changed
        // mark.
        std::vector<uint16_t> words(c.capacity + 1, 0xAAAA);
        EXPECT_EQ(HostReadLineEndWordList(9, words.data(), c.capacity), c.result) << c.name;
        for (size_t i = 0; i < words.size(); ++i) {
            // With result 0 the list is not indexed at all, which matters for the empty one, and
            // each word must still hold the mark.
            const uint16_t expected = i < static_cast<size_t>(c.result) ? c.list[i] : 0xAAAA;
            EXPECT_EQ(words[i], expected) << c.name << " word " << i;
        }
        ASSERT_EQ(host.Trace().Of(kMsgLineEnds).size(), 1u);
        EXPECT_EQ(host.Trace().Of(kMsgLineEnds)[0].wparam, 9u);
        // The list number travels in wparam and no request block goes with it, so the host is not
        // told the capacity; the reader has to check it.
        EXPECT_EQ(host.Trace().Of(kMsgLineEnds)[0].lparam, 0);
    }
}

TEST(HostLineEnds, KindMessagesSendKindAndValue) {
    TestHost host;
    EXPECT_EQ(HostGetLineEndValue1(), 12);
    HostLineEndMessageW3(0x1234, 77);
    const auto sent = host.Trace().Of(kMsgLineEnds);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].wparam, 3u);
    // The request is two 8-byte slots, kind first and value second, and both arrive unchanged.
    uint64_t slots[2];
    std::memcpy(slots, sent[1].request.data(), sizeof slots);
    EXPECT_EQ(slots[0], 0x1234u);
    EXPECT_EQ(slots[1], 77u);
}

}  // namespace
