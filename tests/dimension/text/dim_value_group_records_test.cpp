// Value records of dimension texts and group records of dimension groups: the exact record
// texts, records written and read back with frame-line and tolerance ids resolved in the same
// group, ids that are the host's small element ids, and the group record's forms by type.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/dim_test_support.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_value_group_records.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_messages.h"

namespace {

using namespace host_record;

// The fixture fixes what the record writers take from the settings. Text gap 1.0 appears as
// "1.0000000000" in the exact record texts and comma mode 1 as the leading 1 of the "10000"
// digits. Changing either changes those expected strings.
class DimTextRecords : public DimTest {
protected:
    DimTextRecords() {
        dim_set::Set<double>(HostBlock228(), dim_set::kTextGap, 1.0);
        DimSetCommaMode(1);
    }
    // The stored text of the named record, empty when there is none.
    static std::string Stored(uint16_t ownerKind, uint64_t owner, const char* name) {
        // The read gets one byte less than the zeroed buffer, so the last byte stays 0 and the
        // returned string ends even when a record fills the whole size.
        char data[512] = {};
        HostReadExtAttr(ownerKind, owner, kDimValueRecordId, name, data, sizeof data - 1);
        return data;
    }
    // Reads the group's record, changes only the 16-bit type at offset 32 and puts the record
    // back, so the group's other fields stay as the host made them.
    void SetDimensionType(uint64_t group, uint16_t type) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(group, 0, record);
        Set<uint16_t>(record, 32, type);
        HostReplaceEntity(group, 0, record);
    }
};

// A record is one run of fixed-width fields without separators: value 24, gap 12, precision 2
// (blank-padded on the left), five flag digits and a closing digit, 44 characters in all. Readers
// cut it by position, so one width changed shifts everything behind it.
TEST_F(DimTextRecords, ValueRecordTextsAreExact) {
    const uint64_t text = NewText("12.5", 112);
    Group({text}, 1);
    ASSERT_EQ(DimWriteValueRecord(text, 2, 12.5, 0), 1);
    EXPECT_EQ(Stored(kHostOwnerEntity, text, "V2.5-1-02"),
              "12.500000000000000000000"
              "1.0000000000"
              " 2"
              "10000"
              "0");

    // A chamfer (category 4) carries its second value.
    const uint64_t chamfer = NewText("C2", 140);
    Group({chamfer}, 1);
    // The arguments are precision 1, value 2 and second value 3. The second value takes another 24
    // characters between the value and the gap, so this record is 68 long instead of 44.
    ASSERT_EQ(DimWriteValueRecordWithSecond(chamfer, 1, 2, 3, 0), 1);
    EXPECT_EQ(Stored(kHostOwnerEntity, chamfer, "V2.5-1-02"),
              "2.0000000000000000000000"
              "3.0000000000000000000000"
              "1.0000000000"
              " 1"
              "10000"
              "0");

    // Values that do not fit or vanish are stored as 0; a precision of -2 reads as 11.
    DimValueRecord record{};
    // This struct is stored as it is: its grouping is left 0, so the flags read "00000" although
    // comma mode is 1. Only the writer calls above pick up the comma mode.
    record.element = text;
    record.value = 1e9;
    record.textGap = 1e-13;
    record.precision = -2;
    ASSERT_EQ(DimStoreValueRecord(&record), 1);
    EXPECT_EQ(Stored(kHostOwnerEntity, text, "V2.5-1-02"),
              "0.0000000000000000000000"
              "0.0000000000"
              "-2"
              "00000"
              "0");
    // The same struct is read into, so the 1e9 and -2 still in it must be overwritten by what the
    // record holds.
    ASSERT_EQ(DimReadValueRecord(&record), 1);
    EXPECT_EQ(record.precision, 11);
    EXPECT_EQ(record.value, 0);
}

// Frame lines and tolerance texts go into the record as ids, not handles, and reading turns the
// ids back into handles by looking among the members of the text's own group.
TEST_F(DimTextRecords, IdsAreTheHostsElementIdsAndResolveInTheSameGroup) {
    const uint64_t text = NewText("40", 112);
    std::vector<uint64_t> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(NewLine({0, 0}, {1.0 + i, 0}, 399));
    const uint64_t upper = NewText("+0.1", 101), lower = NewText("-0.2", 102), fit = NewText("H7", 105);
    std::vector<uint64_t> members = {text, upper, lower, fit};
    members.insert(members.end(), frames.begin(), frames.end());
    Group(members, 1);

    DimValueRecord record{};
    record.element = text;
    record.value = 40;
    record.precision = 1;
    record.frameLines = 1;
    for (int i = 0; i < 4; ++i) record.frames[i] = frames[i];
    record.toleranceKind = 2;
    std::strcpy(record.fitClass, "H7");
    record.fitClassText = fit;
    record.upperText = upper;
    record.lowerText = lower;
    // The table file name is left empty in the struct, yet the stored text ends with one: an empty
    // name is filled in at the store.
    ASSERT_EQ(DimStoreValueRecord(&record), 1);

    const std::string stored = Stored(kHostOwnerEntity, text, "V2.5-1-02");
    // 92 is the 43 characters up to the frame-line flag, four frame ids of 12 and one digit. Then
    // come one more digit, two tolerance text ids (24), the fit class padded to 4, its text id
    // (12) and the table name (12): 145 together.
    ASSERT_EQ(stored.size(), 92u + 1 + 24 + 4 + 12 + std::strlen("TolerDim.dat"));
    EXPECT_EQ(stored.substr(stored.size() - 12), "TolerDim.dat");  // the current table's name
    for (int i = 0; i < 4; ++i) {                                  // small ids, never handles
        // The ids start at 43 = 24 + 12 + 2 + 5, right behind the flag digits, and each is 12
        // wide, so the third one starts at 67.
        const long id = std::atol(stored.substr(43 + 12 * i, 12).c_str());
        EXPECT_EQ(id, DimElementId(frames[i]));
        EXPECT_GT(id, 0);
        EXPECT_LT(id, 100);
    }

    // A copy of the group elsewhere holds parts of the same ids only when the host says so: the
    // parts of another group never answer.
    const uint64_t stranger = NewLine({0, 0}, {9, 9}, 399);
    Group({stranger}, 1);
    // Gives the stranger the very id of the first frame line. A lookup over the whole drawing
    // could now answer with the stranger; the check of frames[0] below fails if the search leaves
    // the text's group.
    host->EntityOps().data[stranger].numbered[1] = DimElementId(frames[0]);

    // A fresh struct with only the element set, so each part checked below comes from the record
    // or the group and not from the values stored above.
    DimValueRecord read{};
    read.element = text;
    ASSERT_EQ(DimReadValueRecord(&read), 1);
    EXPECT_EQ(read.value, 40);
    EXPECT_EQ(read.precision, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read.frames[i], frames[i]) << i;
    EXPECT_EQ(read.upperText, upper);
    EXPECT_EQ(read.lowerText, lower);
    EXPECT_EQ(read.fitClassText, fit);
    EXPECT_STREQ(read.fitClass, "H7");
    EXPECT_STREQ(read.tableFile, "TolerDim.dat");
}

// Without ids in the record, the parts are recognised among the group's members by their type: 399
// for a frame line, 101 for the upper text, 105 for the fit class.
TEST_F(DimTextRecords, OtherFamiliesTakeTheirPartsFromTheGroup) {
    const uint64_t text = NewText("R5", 121);  // radius: no ids in the record
    const uint64_t frame = NewLine({0, 0}, {1, 0}, 399);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the 0
    // of "0.1" would be read as part of \x7D.
    const uint64_t upper = NewText(
                       "\x81\x7D"
                       "0.1",
                       101),
                   fit = NewText("h6", 105);
    Group({text, frame, upper, fit}, 2);
    DimValueRecord record{};
    record.element = text;
    record.value = 5;
    record.frameLines = 1;
    record.frames[0] = frame;
    record.toleranceKind = 2;
    std::strcpy(record.fitClass, "h6");
    std::strcpy(record.tableFile, "Mine.dat");
    ASSERT_EQ(DimStoreValueRecord(&record), 1);
    // 44 characters, one more digit, the fit class padded to 4 and the 8 of the name make 57.
    // Nothing is added for the frame line or the two texts, which shows that no id was written.
    EXPECT_EQ(Stored(kHostOwnerEntity, text, "V2.5-1-02").size(), 44u + 1 + 4 + std::strlen("Mine.dat"));

    DimValueRecord read{};
    read.element = text;
    ASSERT_EQ(DimReadValueRecord(&read), 1);
    EXPECT_EQ(read.frames[0], frame);
    // The group has a single frame line, so the remaining slots stay 0. Code that walks the four
    // frames of such a text must expect empty ones.
    EXPECT_EQ(read.frames[1], 0u);
    EXPECT_EQ(read.upperText, upper);
    // The stored struct left this flag at 0. The 1 is found on reading, from the sign at the start
    // of the upper text.
    EXPECT_EQ(read.toleranceFlag, 1);  // the plus-minus sign of the resource library
    EXPECT_EQ(read.fitClassText, fit);
    EXPECT_STREQ(read.tableFile, "Mine.dat");
}

// Each form begins with 5 characters and the scale in 12, which makes 17, the full length for
// types 2, 14 and 15. Type 1 has 24 more, room for the gap and the overshoot at 12 each: 41.
TEST_F(DimTextRecords, GroupRecordFormsByDimensionType) {
    dim_set::Set<double>(HostBlock228(), dim_set::kExtensionGap, 2.0);
    dim_set::Set<double>(HostBlock228(), dim_set::kExtensionOvershoot, 3.0);
    const struct {
        uint16_t type;
        size_t length;
        int32_t read;
    } cases[] = {{1, 41, 1}, {2, 17, 1}, {8, 42, 1}, {9, 89, 1}, {12, 19, 1}, {14, 17, 0}, {15, 17, 1}};
    for (const auto& c : cases) {
        // A new group for each type, so no record of an earlier pass can answer. The scale and the
        // type 9 values are likewise set again before every write.
        const uint64_t group = Group({NewLine({0, 0}, {1, 0}, 110)}, 1);
        SetDimensionType(group, c.type);
        DimSetType9Values(4.5, 5.5);
        DimSetNextGroupScale(2.0);
        ASSERT_EQ(DimWriteGroupRecord(group), 1) << c.type;
        // Type 9 is stored under the second record name, and the reader reports that in named02.
        // Looking under the first name alone would miss these groups.
        const char* name = c.type == 9 ? "V2.5-1-02" : "V2.5-1-01";
        const std::string stored = Stored(kHostOwnerGroup, group, name);
        EXPECT_EQ(stored.size(), c.length) << c.type;
        EXPECT_EQ(stored.substr(5, 12), "2.0000000000") << c.type;
        DimGroupRecord record{};
        record.group = group;
        // Type 14 is written like the others, but its read answers 0. The scale is filled in all
        // the same, as the next check shows, so a 0 here does not mean an untouched struct.
        EXPECT_EQ(DimReadGroupRecord(&record), c.read) << c.type;
        EXPECT_EQ(double{record.scale}, 2.0);  // packed: fields are read by value
        EXPECT_EQ(record.named02, c.type == 9 ? 1 : 0);
        if (c.type == 9) {
            const double second = record.type9[1];  // packed: read by value
            EXPECT_EQ(second, 5.5);
        }
        if (c.type == 1) {
            EXPECT_EQ(double{record.gap}, 2.0);
            EXPECT_EQ(double{record.overshoot}, 3.0);
        }
    }
}

// The gap of an extension line is looked up from the particular to the general: the line's own
// part value first, then the gap that holds for the whole group.
TEST_F(DimTextRecords, PartValuesAndExtensionGaps) {
    const uint64_t first = NewLine({0, 0}, {0, 5}, 110), second = NewLine({4, 0}, {4, 5}, 110);
    const uint64_t group = Group({first, second}, 1);
    SetDimensionType(group, 1);
    dim_set::Set<double>(HostBlock228(), dim_set::kExtensionGap, 1.5);
    double gap = 7;
    EXPECT_EQ(DimGetExtensionGap(first, &gap), 1);  // no record: the attribute set's gap
    EXPECT_EQ(gap, 1.5);
    ASSERT_EQ(DimWriteGroupRecord(group), 1);
    ASSERT_EQ(DimSetPartValue(first, 0.75), 1);
    DimGroupRecord record{};
    record.group = group;
    ASSERT_EQ(DimReadGroupRecord(&record), 1);
    // The group record was written before the part value was set, yet it now reports part values:
    // setting one on a member shows in its group's record without another write.
    EXPECT_EQ(record.partValues, 1);
    EXPECT_EQ(DimGetExtensionGap(first, &gap), 1);
    EXPECT_EQ(gap, 0.75);
    EXPECT_EQ(DimGetExtensionGap(second, &gap), 1);  // no part value of its own
    // 1.5 is the gap in both the group record and the attribute set. The check shows that the 0.75
    // given to the first line does not spread to its neighbour.
    EXPECT_EQ(gap, 1.5);
    double value = 0;
    EXPECT_EQ(DimGetPartValue(first, &value), 1);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(DimGetPartValue(group, &value), 0);
    EXPECT_EQ(DimGetExtensionGap(NewLine({0, 0}, {1, 1}), &gap), 0);  // no group
}

TEST_F(DimTextRecords, TextsSplitWithAndWithoutRecords) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* number;
        const char* suffix;
        int32_t grouping;
    };
    // These texts have no value record, so the string itself is scanned. A comma or blank between
    // digits is dropped from the number and reported as grouping 1 or 2. "M6-10" gives 10 and not
    // 6: earlier digits stay in the prefix when another number follows.
    const Case generic[] = {
        {"R25.5", "R", "25.5", "", 0},
        {"1,234,567 mm", "", "1234567", "mm", 1},  // two separators skipped, then the blank
        {"12 345", "", "12345", "", 2},
        {"M6-10", "M6-", "10", "", 0},            // a minus after a prefix joins the prefix
        {"\\U+00B1-5", "\\U+00B1-", "5", "", 0},  // an escape is copied whole
        {"\x83\x5C"
         "u5",
         "\x83\x5C"
         "u",
         "5", "", 0},  // a trail byte never starts an escape
        {"abc", "abc", "", "", 0},
    };
    char prefix[256], number[256], suffix[256];
    int32_t grouping = -5;
    for (const Case& c : generic) {
        const uint64_t text = NewText(c.text, 112);
        ASSERT_EQ(DimSplitText(text, &grouping, prefix, number, suffix), 1) << c.text;
        EXPECT_STREQ(prefix, c.prefix) << c.text;
        EXPECT_STREQ(number, c.number) << c.text;
        EXPECT_STREQ(suffix, c.suffix) << c.text;
        EXPECT_EQ(grouping, c.grouping) << c.text;
    }
    // An element that is not a text is refused with 0, so callers must look at the answer before
    // they use the buffers.
    EXPECT_EQ(DimSplitText(NewLine({0, 0}, {1, 0}), &grouping, prefix, number, suffix), 0);

    // With a record, the value as the record formats it is found in the text.
    const uint64_t text = NewText("(1,234.50)", 112);
    Group({text}, 1);
    DimValueRecord record{};
    record.element = text;
    record.value = 1234.5;
    record.precision = 2;
    record.grouping = 1;
    ASSERT_EQ(DimStoreValueRecord(&record), 1);
    // 1234.5 with precision 2 and grouping 1 is formatted as "1,234.50" and found between the
    // parentheses. What surrounds it becomes prefix and suffix, and the number is returned without
    // its comma.
    ASSERT_EQ(DimSplitText(text, &grouping, prefix, number, suffix), 1);
    EXPECT_STREQ(prefix, "(");
    EXPECT_STREQ(number, "1234.50");
    EXPECT_STREQ(suffix, ")");
    EXPECT_EQ(grouping, 1);
    int32_t precision = 0;
    // The record's precision is used when there is one. Only a text without a record has the
    // decimals in its string counted, as the 3 of "12.125" below.
    EXPECT_EQ(DimGetTextPrecision(text, &precision), 1);
    EXPECT_EQ(precision, 2);
    EXPECT_EQ(DimGetTextPrecision(NewText("12.125", 112), &precision), 1);  // counted in the string
    EXPECT_EQ(precision, 3);
    EXPECT_EQ(DimGetTextPrecision(NewText("12.125", 101), &precision), 0);  // a tolerance text
}

TEST_F(DimTextRecords, FormatRecordsReadBackTheirFields) {
    const uint64_t line = NewLine({0, 0}, {1, 0}, 110);
    DimSetFormatExtras(0, 0);
    ASSERT_EQ(DimWriteFormatRecord(line, 3, 0, 1, 2, 1), 1);
    DimSetFormatExtras(4, 5);
    ASSERT_EQ(DimWriteFormatRecord(line, 7, 8, 9, 6, 1), 1);  // replaces the first
    // The extras are settings kept between calls. Clearing them before the read shows that the
    // four answers come from the record.
    DimSetFormatExtras(0, 0);
    int32_t first = 0, second = 0, third = 0, fourth = 0;
    ASSERT_EQ(DimReadFormatRecord(line, &first, &second, &third, &fourth), 1);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 8);
    EXPECT_EQ(third, 9);
    EXPECT_EQ(fourth, 6);
    EXPECT_EQ(DimReadFormatRecord(NewLine({0, 0}, {2, 0}), &first, &second, &third, &fourth), 0);
}

TEST_F(DimTextRecords, AHostThatKeepsTheHandleGivesNoId) {
    const uint64_t frame = NewLine({0, 0}, {1, 0}, 399);
    EXPECT_GT(DimElementId(frame), 0);
    EXPECT_EQ(DimElementId(frame), DimElementId(frame));                     // asking again keeps the id
    // An echoed handle must not be taken for an id: written into a record, it would look valid
    // while being no small element id. DimElementId therefore answers 0, meaning none.
    host->SetAnswer(kMsgGetNumberedAttribute, static_cast<LRESULT>(frame));  // a host that echoes the handle
    EXPECT_EQ(DimElementId(frame), 0);
    host->ClearAnswer(kMsgGetNumberedAttribute);
    // 0 stands for "no id", so looking it up must find nothing, even with a valid element given as
    // the starting point.
    EXPECT_EQ(DimFindElementById(frame, 0), 0u);
}

TEST_F(DimTextRecords, OldFormRecordsAndFieldAccessors) {
    const uint64_t text = NewText("30", 112);
    Group({text}, 1);
    DimValueRecord record{};
    record.element = text;
    EXPECT_EQ(DimReadValueRecord(&record), 0);
    EXPECT_EQ(DimValueRecordState(text), 2);
    EXPECT_EQ(DimSetValueRecordManual(text, 1), 0);  // nothing to change

    // The old mode is state shared between calls: it is used up by one write and set again when an
    // old-form record is read. The order of the steps below matters for that reason.
    DimSetOldRecordMode(1);
    ASSERT_EQ(DimWriteValueRecord(text, 1, 30, 0), 1);
    EXPECT_EQ(DimGetOldRecordMode(), 0);  // one old-form write
    int32_t old = 0;
    EXPECT_EQ(DimHasValueRecord(text, &old), 0);
    EXPECT_EQ(old, 1);
    // This question reads the record, and finding the old form switches the old mode back on. The
    // change that follows is therefore written in the old form again and leaves no second record
    // under the newer name.
    EXPECT_EQ(DimHasCurrentValueRecord(text), 0);  // it reads, in old form
    EXPECT_EQ(DimGetOldRecordMode(), 1);
    ASSERT_EQ(DimSetValueRecordManual(text, 1), 1);  // written again in old form
    // Position 36 is behind the value (24) and the gap (12). " 1" is the precision, the next 1 the
    // grouping, and the 1 two places further on is the manual flag just set.
    EXPECT_EQ(Stored(kHostOwnerEntity, text, "V2.5-1-01").substr(36, 7), " 110100");
    EXPECT_EQ(Stored(kHostOwnerEntity, text, "V2.5-1-02"), "");

    const uint64_t current = NewText("40", 112);
    Group({current}, 1);
    // Written with the manual flag 1, so that the 0 read further down proves that setting new
    // values cleared it.
    ASSERT_EQ(DimWriteValueRecord(current, 2, 40, 1), 1);
    ASSERT_EQ(DimSetValueRecordValues(current, 41, 2), 1);  // clears the manual flag
    ASSERT_EQ(DimSetValueRecordParentheses(current, 1), 1);
    // As formatting modes, 3 keeps trailing zeros and 4 suppresses them. The record holds this as
    // a base of 3 and a separate suppression flag, the one DimGetZeroSuppression returns.
    ASSERT_EQ(DimSetValueRecordFormat(current, 3, 4, 0), 1);
    int32_t manual = 7, zero = 0;
    EXPECT_EQ(DimGetValueRecordManual(current, &manual), 1);
    EXPECT_EQ(manual, 0);
    EXPECT_EQ(DimGetZeroSuppression(current, &zero), 1);
    EXPECT_EQ(zero, 1);  // 4 is stored as 3 + 1
    double value = 0, second = 0;
    EXPECT_EQ(DimGetValueAndSecond(current, &value, &second), 1);
    EXPECT_EQ(value, 41);
    EXPECT_EQ(second, 0);  // a linear text keeps no second value
    EXPECT_EQ(DimHasCurrentValueRecord(current), 1);
    EXPECT_EQ(DimHasValueRecord(current, &old), 1);
    EXPECT_EQ(old, 0);
}

}  // namespace
