// The anchor, change and dimension-arc records on dimension groups, as the host stores them.
#include <cstring>
#include <string>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/rebuild/dim_anchor_records.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "host/host_ext_attr.h"

namespace {

// Each test starts with a fresh group of one line. Its records share the id kDimBlobRecordId and
// are told apart by name, so a test can mix anchors and change records on the same group.
class DimGroupRecords : public DimTest {
protected:
    DimGroupRecords() { group = Group({NewLine({0, 0}, {10, 0})}, 0); }

    static std::string Stored(uint16_t kind, uint64_t owner, const char* name) {
        return DimTest::Stored(kind, owner, kDimBlobRecordId, name);
    }
    // Stores raw bytes without going through the dimension writers, so a test can make records
    // that are too long, cut short or oddly named. The host record holds only the address of the
    // characters, so the data must live until HostSetExtAttr returns.
    void Put(const char* name, const std::string& data) {
        HostExtAttrRecord record = HostMakeExtAttrRecord(kDimBlobRecordId, name);
        record.length = static_cast<int32_t>(data.size());
        record.data = reinterpret_cast<uint64_t>(data.data());
        ASSERT_NE(HostSetExtAttr(kHostOwnerGroup, group, &record), 0u);
    }
    // The -1 values mark outputs that were not written. A missing field reads as 0, so starting
    // from 0 would hide the difference.
    struct Anchor {
        GeoPoint point{-1, -1};
        int32_t first = -1, second = -1;
        double value = -1;
    };
    // The base is a copy here, so a change to it is lost. Tests that check the base call
    // DimReadAnchorRecord directly.
    int32_t Read(const char* name, uint16_t code, Anchor* a, GeoPoint base = {0, 0}) {
        return DimReadAnchorRecord(group, &base, &a->point, &a->first, &a->second, &a->value, name, code);
    }

    uint64_t group = 0;
};

TEST_F(DimGroupRecords, AnchorTextIsByteExactAndReadsBack) {
    GeoPoint base{100, 100};
    // The base of (100, 100) is not applied to the stored point: 12.5 and -3 are written as given,
    // and the base itself comes back as zero.
    ASSERT_NE(DimWriteAnchorRecord(group, &base, {12.5, -3}, 5, 2, 1.5, "B1", 1), 0);
    EXPECT_EQ(base.x, 0);
    EXPECT_EQ(base.y, 0);
    const std::string text = Stored(kHostOwnerGroup, group, "B1");
    // Fields have fixed widths and no separators: name, blank and code in 4 bytes, x and y in 24
    // each, the integers in 2 each and the value in 12, 68 in all. So "21.5000000000" is the
    // integer 2 followed by the value 1.5.
    EXPECT_EQ(text, "B1 112.500000000000000000000-3.000000000000000000000 5 21.5000000000");
    EXPECT_EQ(text.size(), kDimAnchorTextBytes);

    // Coordinates the codec cannot hold are stored as 0.
    ASSERT_NE(DimWriteAnchorRecord(group, &base, {1e-13, 1e9}, 0, 0, 0, "A2", 2), 0);
    EXPECT_EQ(Stored(kHostOwnerGroup, group, "A2"),
              "A2 2" + std::string("0.") + std::string(22, '0') + "0." + std::string(22, '0') + " 0 00.0000000000");

    Anchor a;
    // The base (7, 7) must not shift the result: x comes back as 12.5, not 19.5.
    EXPECT_EQ(Read("B1", 1, &a, {7, 7}), 1);
    EXPECT_EQ(a.point.x, 12.5);
    EXPECT_EQ(a.point.y, -3);
    EXPECT_EQ(a.first, 5);
    EXPECT_EQ(a.second, 2);
    EXPECT_EQ(a.value, 1.5);
}

TEST_F(DimGroupRecords, ReadingMatchesNameAndCodeAndTakesTheLast) {
    GeoPoint base{};
    DimWriteAnchorRecord(group, &base, {1, 1}, 3, 1, 1, "A1", 1);
    Anchor a;
    // A result of 1 says that the group has records, not that one matched. A caller can tell a
    // miss only by outputs that kept their earlier values.
    EXPECT_EQ(Read("A1", 2, &a), 1);  // no match: outputs untouched
    EXPECT_EQ(a.point.x, -1);
    EXPECT_EQ(a.first, -1);
    EXPECT_EQ(a.value, -1);

    // Writing a name again replaces it: one record, the second.
    DimWriteAnchorRecord(group, &base, {2, 2}, 4, 1, 2, "A1", 1);
    const HostExtAttrRecord all = HostMakeExtAttrRecord(kDimBlobRecordId, "");
    const HostExtAttrResult listed = HostGetExtAttr(kHostOwnerGroup, group, &all);
    EXPECT_EQ(listed.count, 1);
    HostFreeEntityList(listed.stored);
    EXPECT_EQ(Read("A1", 1, &a), 1);
    EXPECT_EQ(a.point.x, 2);
    EXPECT_EQ(a.first, 4);

    // Records under other names whose first two characters match are read too; the last wins.
    Put("A1x", "A1 1" + std::string(24 - 1, ' ') + "9" + std::string(23, ' ') + "8 7 6" + std::string(11, ' ') + "5");
    // The blanks right-align each number in its field: 9 ends the 24 bytes of x, 8 those of y, and
    // 5 the 12 bytes of the value.
    EXPECT_EQ(Read("A1", 1, &a), 1);
    EXPECT_EQ(a.point.x, 9);
    EXPECT_EQ(a.point.y, 8);
    EXPECT_EQ(a.first, 7);
    EXPECT_EQ(a.second, 6);
    EXPECT_EQ(a.value, 5);
}

TEST_F(DimGroupRecords, ShortAnchorReadsMissingFieldsAsEmpty) {
    // A record from another writer, cut after its x field: y, integers and value read as 0.
    Put("B2", "B2 2" + std::string(20, ' ') + "42.5");
    Anchor a;
    // The record has 4 + 20 + 4 = 28 bytes, which is exactly where the x field ends. The later
    // outputs become 0 instead of keeping their -1.
    EXPECT_EQ(Read("B2", 2, &a, {1, 1}), 1);
    EXPECT_EQ(a.point.x, 42.5);
    EXPECT_EQ(a.point.y, 0);
    EXPECT_EQ(a.first, 0);
    EXPECT_EQ(a.second, 0);
    EXPECT_EQ(a.value, 0);
    Put("B1", "B");  // too short to carry a name: never matches
    // The previous read left 0 in the integers, so the marks are set again before checking that
    // nothing is written.
    a = Anchor{};
    EXPECT_EQ(Read("B1", 0, &a), 1);
    EXPECT_EQ(a.first, -1);
}

TEST_F(DimGroupRecords, NonGroupsAndGroupsWithoutRecords) {
    const uint64_t line = NewLine({0, 0}, {1, 1});
    GeoPoint base{5, 5};
    EXPECT_EQ(DimWriteAnchorRecord(line, &base, {1, 1}, 0, 0, 0, "A1", 1), 0);
    EXPECT_EQ(base.x, 0);  // reset before the check
    Anchor a;
    // The refused write above cleared the base, so it needs a new value before the reads can show
    // that they leave it alone.
    base = {5, 5};
    EXPECT_EQ(DimReadAnchorRecord(line, &base, &a.point, &a.first, &a.second, &a.value, "A1", 1), 0);
    EXPECT_EQ(DimReadAnchorRecord(group, &base, &a.point, &a.first, &a.second, &a.value, "A1", 1), 0);
    EXPECT_EQ(base.x, 5);  // left alone without records
    EXPECT_EQ(DimDeleteAnchorRecords(line), 0);
    EXPECT_EQ(DimDeleteGroupRecords(line), 0);
}

TEST_F(DimGroupRecords, DeletingLeavesC9AndTheArcRecord) {
    GeoPoint base{};
    for (const char* name : {"A1", "A2", "B1", "B2", "C1", "C9", "D1", "D2"}) {
        DimWriteAnchorRecord(group, &base, {1, 2}, 0, 0, 0, name, 1);
    }
    DimExtensionBlock block{1, {1, 2}, {3, 4}, {5, 6}};
    DimWriteChangeInfo(group, 1, block);
    DimWriteChangeInfo(group, 2, block);
    const uint64_t arc = NewCircle({0, 0}, 5, host_record::kArc, 0, 1);
    DimWriteArcLineRecord(arc, DimArcLineRecord{{0, 0}, 5, 30, 30, 0});

    // One call removes the anchors and both change records. The arc's record is attached to the
    // arc itself, which is not a member of this group.
    EXPECT_EQ(DimDeleteAnchorRecords(group), 1);
    for (const char* name : {"A1", "A2", "B1", "B2", "C1", "D1", "D2", "DelInfoAfterChange1", "DelInfoAfterChange2"}) {
        EXPECT_EQ(Stored(kHostOwnerGroup, group, name), "<none>") << name;
    }
    EXPECT_EQ(Stored(kHostOwnerGroup, group, "C9").substr(0, 4), "C9 1");
    EXPECT_EQ(Stored(kHostOwnerEntity, arc, "SxfArcDimLine").size(), 48u);
    EXPECT_EQ(DimDeleteGroupRecords(group), 1);
}

TEST_F(DimGroupRecords, ChangeAndArcRecordsKeepTheirBytes) {
    const DimExtensionBlock first{1, {1, 2}, {3, 4}, {5, 6}}, second{0, {-1, -2}, {-3, -4}, {-5, -6}};
    EXPECT_NE(DimWriteChangeInfo(group, 1, first), 0);
    EXPECT_NE(DimWriteChangeInfo(group, 7, second), 0);  // any other value: the second
    const std::string stored = Stored(kHostOwnerGroup, group, "DelInfoAfterChange1");
    // A four-byte flag and three points of 16 bytes make 52. The block is stored as its memory
    // image, so padding or a reordered field would change the stored format.
    ASSERT_EQ(stored.size(), 52u);
    EXPECT_EQ(std::memcmp(stored.data(), &first, 52), 0);

    DimExtensionBlock back{};
    // Number 7 was written to the second record, so reading number 2 returns it, and the first
    // record checked above kept its own block.
    EXPECT_EQ(DimReadChangeInfo(group, 2, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &second, sizeof back), 0);
    EXPECT_EQ(DimReadChangeInfo(NewLine({0, 0}, {1, 0}), 1, &back), 0);

    // A longer stored record fills the block and no more.
    Put("DelInfoAfterChange1", std::string(80, '\x01'));
    // The stored 80 bytes exceed one block by 28. A copy of the full length would run into the
    // second element and make its flag nonzero.
    DimExtensionBlock guarded[2] = {};
    EXPECT_EQ(DimReadChangeInfo(group, 1, &guarded[0]), 1);
    EXPECT_EQ(guarded[0].present, 0x01010101);
    EXPECT_EQ(guarded[1].present, 0);

    const uint64_t arc = NewCircle({0, 0}, 5, host_record::kArc, 0, 1);
    DimArcLineRecord data{};
    EXPECT_EQ(DimReadArcLineRecord(arc, &data), 0);
    const DimArcLineRecord written{{3, 4}, 5, 30, 120, 90};
    EXPECT_NE(DimWriteArcLineRecord(arc, written), 0);
    EXPECT_EQ(DimReadArcLineRecord(arc, &data), 1);
    EXPECT_EQ(std::memcmp(&data, &written, sizeof data), 0);
    EXPECT_EQ(DimGetAngularAnchorFlag(), 1);
}

}  // namespace
