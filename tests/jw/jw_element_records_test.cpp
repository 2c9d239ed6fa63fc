// The element records: golden bytes of every record kind as it is written, and write-read-write
// identity of every kind at the versions whose records differ (230, 300, 351, 420, 600, 700).
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

#include "jw_test_support.h"

#include <numbers>

namespace {

using jwtest::BoundaryFile;
using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReadLikeTheRun;
using jwtest::StoreBytes;

// The record forms change at two of these: from 351 the common record holds the pen width, from
// 420 a dimension holds its auxiliary parts. So 230 and 300 lie below both changes, 351 between
// them, and 420 to 700 above.
constexpr int kVersions[] = {230, 300, 351, 420, 600, 700};

// Every record kind, encoded by hand in the form of a given version, loaded and stored by the
// model.
struct RecordKind {
    // Also becomes part of the gtest parameter name, which takes only letters, digits and
    // underscores, so no spaces or hyphens here.
    const char* name;
    std::function<Bytes(int version)> encode;
    // Hands back the element whatever its Load returned; that return value goes into result, for
    // the caller to check.
    std::function<std::unique_ptr<CJwCommonElem>(CCustomArchive&, int version, int& result)> load;
    // Casts the base reference down unchecked, so it may be given only an element made by the load
    // of the same entry.
    std::function<void(CJwCommonElem&, CFile&)> store;
};

// The common record every test record carries: width 9 only where the version has it.
ByteBuilder Common(int version, unsigned style = 2, unsigned colour = 3) {
    // The arguments run in file order: group, pen style, colour, width, layer, layer group, flags.
    return std::move(ByteBuilder().Common(-7, style, colour, 9, 5, 6, 0x40, version >= 351));
}

// The version goes in through the constructor, since Load takes none. fn is the typed Load call,
// passed in because some classes also want a format argument and others do not.
template <class T, class LoadFn>
std::unique_ptr<CJwCommonElem> LoadAs(int version, LoadFn fn, int& result) {
    auto element = std::make_unique<T>(version);
    result = fn(*element);
    return element;
}

Bytes EncodeLine(int version, double sx = 1, double sy = 2, double ex = 3, double ey = 4) {
    return Common(version).Double(sx).Double(sy).Double(ex).Double(ey).Get();
}

// The number 30003 is text kind 3 with 10000 and 20000 added for the two flags that Store folds
// into the same field.
Bytes EncodeText(int version) {
    return Common(version)
        .Double(1)
        .Double(2)
        .Double(30)
        .Double(2)
        .Dword(30003)
        .Double(3.5)
        .Double(4.5)
        .Double(0.5)
        .Double(90)
        .ShortString("MS Mincho")
        .ShortString("\x82\x60\x82\x61")  // full-width only: the import's spacing rule keeps 0.5
        .Get();
}

Bytes EncodePoint(int version, unsigned style) {
    ByteBuilder b = Common(version, style);
    b.Double(10).Double(-20).Long(1);
    // Only style 100 has this tail of 20 bytes, which takes a current point record from 35 to 55
    // bytes. A reader that missed it would take the tail for the next record.
    if (style == 100) b.Long(42).Double(0.5).Double(2.0);
    return b.Get();
}

Bytes EncodeDimension(int version) {
    ByteBuilder b = Common(version);
    // The line and the text are complete records with common parts of their own, so even a
    // dimension without auxiliary parts holds three common records.
    b.Append(EncodeLine(version)).Append(EncodeText(version));
    if (version >= 420) {
        b.Word(1).Append(EncodeLine(version, 0, 0, 0, 5)).Append(EncodeLine(version, 9, 0, 9, 5));
        for (int i = 0; i < 4; ++i) b.Append(EncodePoint(version, 1));
    }
    return b.Get();
}

// Load reads a whole dimension in one call, but writing is split: Store writes the part named by
// its argument, and the caller writes the line, text, auxiliary lines and points around it. The
// order here has to match EncodeDimension, or the bytes would not read back.
void StoreDimension(CJwParallelDim& dim, CFile& file) {
    dim.Store(&file, CJwParallelDim::kStoreCommonRecord);
    dim.GetLine().Store(&file);
    dim.GetText().Store(&file);
    dim.Store(&file, CJwParallelDim::kStoreAuxiliaryFlag);
    dim.GetAuxLine(0).Store(&file);
    dim.GetAuxLine(1).Store(&file);
    for (int i = 0; i < 4; ++i) dim.GetPoint(i).Store(&file);
}

// The position in this list is the test parameter, and both suites below run over Range(0, 9) for
// its nine entries; a tenth entry needs both ranges raised, or it would not be run.
std::vector<RecordKind> AllKinds() {
    return {
        {"Line", [](int v) { return EncodeLine(v); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwLine>(
                 v, [&](CJwLine& e) { return e.Load(&ar, kJwFormatJww); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwLine&>(e).Store(&f); }},
        {"Point", [](int v) { return EncodePoint(v, 1); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwPoint>(
                 v, [&](CJwPoint& e) { return e.Load(&ar, kJwFormatJww); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwPoint&>(e).Store(&f); }},
        {"CodedPoint", [](int v) { return EncodePoint(v, 100); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwPoint>(
                 v, [&](CJwPoint& e) { return e.Load(&ar, kJwFormatJww); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwPoint&>(e).Store(&f); }},
        {"Arc",
         [](int v) {
             // Seven doubles and the full-circle flag. The fifth double is the arc angle; at 1.5
             // it is short of a full turn, which agrees with the flag of 0.
             return Common(v)
                 .Double(1)
                 .Double(2)
                 .Double(3)
                 .Double(0.25)
                 .Double(1.5)
                 .Double(0.125)
                 .Double(0.5)
                 .Long(0)
                 .Get();
         },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwArc>(
                 v, [&](CJwArc& e) { return e.Load(&ar, kJwFormatJww); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwArc&>(e).Store(&f); }},
        {"Text", [](int v) { return EncodeText(v); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwString>(
                 v, [&](CJwString& e) { return e.Load(&ar); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwString&>(e).Store(&f); }},
        {"Dimension", [](int v) { return EncodeDimension(v); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwParallelDim>(
                 v, [&](CJwParallelDim& e) { return e.Load(&ar); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { StoreDimension(static_cast<CJwParallelDim&>(e), f); }},
        {"Solid",
         [](int v) {
             ByteBuilder b = Common(v);
             // Four corners as x, y pairs, counting 0, 1.5, 3 and so on up to 10.5, so the last
             // corner is (9, 10.5).
             for (int i = 0; i < 8; ++i) b.Double(i * 1.5);
             return b.Get();
         },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwRegion>(
                 v, [&](CJwRegion& e) { return e.Load(&ar); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwRegion&>(e).Store(&f); }},
        {"RgbSolid",
         [](int v) {
             // Pen colour 10 makes the solid carry an RGB value after its corners; with colour 3,
             // as in the entry above, the record ends at the corners.
             ByteBuilder b = Common(v, 2, 10);
             // The negation is done on the int, so the first value is plain 0 and not a negative
             // zero, whose bytes differ.
             for (int i = 0; i < 8; ++i) b.Double(-i);
             return b.Dword(0x00123456).Get();
         },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwRegion>(
                 v, [&](CJwRegion& e) { return e.Load(&ar); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwRegion&>(e).Store(&f); }},
        {"BlockInsert",
         [](int v) { return Common(v).Double(100).Double(200).Double(-1).Double(2).Double(0.5).Long(3).Get(); },
         [](CCustomArchive& ar, int v, int& r) {
             return LoadAs<CJwBlock>(
                 v, [&](CJwBlock& e) { return e.Load(&ar); }, r);
         },
         [](CJwCommonElem& e, CFile& f) { static_cast<CJwBlock&>(e).Store(&f); }},
    };
}

class JwRecordIdentity : public testing::TestWithParam<std::tuple<int, int>> {};

// Read a record of the version's form and write it (always in the current form); from then on
// reading and writing keeps the record byte for byte. For versions that have every field the
// first write equals the bytes read.
TEST_P(JwRecordIdentity, WriteReadWriteKeepsTheRecord) {
    // Plain variables, not a structured binding: the lambda below captures the version.
    const int kindIndex = std::get<0>(GetParam()), version = std::get<1>(GetParam());
    // A copy, since the list is a temporary that is gone after this statement.
    const RecordKind kind = AllKinds()[size_t(kindIndex)];
    const Bytes original = kind.encode(version);
    // The version applies to reading only. The checks inside are EXPECT and not ASSERT because the
    // lambda returns a value, and gtest's fatal assertions work only in functions that return
    // void.
    auto readAndWrite = [&](const Bytes& bytes, int readVersion) {
        MemoryArchive ar(bytes);
        int result = 0;
        auto element = kind.load(ar.Archive(), readVersion, result);
        EXPECT_EQ(result, 1) << kind.name << " " << version;
        // A result of 1 alone would not reveal a reader that took too few fields, so nothing may
        // be left over either.
        EXPECT_EQ(ar->GetRemaining(), 0u) << kind.name << " " << version;
        return StoreBytes([&](CFile& f) { kind.store(*element, f); });
    };

    const Bytes first = readAndWrite(original, version);
    // The first write is already in the current form, so it has to be read with the current
    // version and not with the one under test.
    const Bytes second = readAndWrite(first, kJwCurrentVersion);
    // From 351 the records match the current form, except the dimension, which needs 420 for its
    // auxiliary parts. A line of version 300, for example, has 45 bytes and is written with 47, as
    // the pen width word is added, so its first write cannot equal the original.
    const bool currentForm = version >= 420 || (version >= 351 && std::string(kind.name) != "Dimension");
    if (currentForm) {
        EXPECT_EQ(first, original) << kind.name << " " << version;
        EXPECT_EQ(second, first) << kind.name << " " << version;
    } else {
        // An old dimension gains default auxiliary parts, which take its layer once read back.
        EXPECT_EQ(readAndWrite(second, kJwCurrentVersion), second) << kind.name << " " << version;
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndVersions, JwRecordIdentity,
                         testing::Combine(testing::Range(0, 9), testing::ValuesIn(kVersions)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(AllKinds()[size_t(std::get<0>(info.param))].name) + "V" +
                                    std::to_string(std::get<1>(info.param));
                         });

class JwRecordTruncation : public testing::TestWithParam<int> {};

// A record cut at any field boundary ends the file with 101 and reads nothing past the data.
TEST_P(JwRecordTruncation, EndsIn101AtEveryFieldBoundary) {
    const RecordKind kind = AllKinds()[size_t(GetParam())];
    MemoryArchive source(kind.encode(kJwCurrentVersion));
    int result = 0;
    auto element = kind.load(source.Archive(), kJwCurrentVersion, result);
    // The cuts come from the model's own writing: this file notes the field boundaries while Store
    // fills it.
    BoundaryFile file;
    kind.store(*element, file);
    const Bytes whole = file.Contents();
    // The full length cannot be among the cuts, since a whole record gives 1, as the last check
    // shows.
    for (size_t cut : file.Boundaries()) {
        const Bytes part(whole.begin(), whole.begin() + long(cut));
        const int outcome = ReadLikeTheRun(part, [&](CCustomArchive& ar) {
            int r = 0;
            kind.load(ar, kJwCurrentVersion, r);
            return r;
        });
        EXPECT_EQ(outcome, 101) << kind.name << " cut at " << cut;
    }
    // The counter-check: without it a reader that ended in 101 on every input would pass the loop
    // above.
    EXPECT_EQ(ReadLikeTheRun(whole,
                             [&](CCustomArchive& ar) {
                                 int r = 0;
                                 kind.load(ar, kJwCurrentVersion, r);
                                 return r;
                             }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JwRecordTruncation, testing::Range(0, 9), [](const testing::TestParamInfo<int>& info) {
    return std::string(AllKinds()[size_t(info.param)].name);
});

TEST(JwRecordBytes, LineAsWritten) {
    CJwLine line;
    line.SetGroup(-7);
    line.SetPenStyle(2).SetPenColour(3).SetPenWidth(9).SetLayer(5).SetLayerGroup(6).SetFlags(0x40);
    line.SetStart(1, 2);
    line.SetEnd(3, 4);
    const Bytes bytes = StoreBytes([&](CFile& f) { EXPECT_EQ(line.Store(&f), 1); });
    // The common record is spelled out byte by byte here and not through ByteBuilder's Common, so
    // the layout that the other tests build with that helper is checked independently. Group -7 is
    // FFFFFFF9 in 32 bits, written low byte first.
    EXPECT_EQ(bytes, ByteBuilder()
                         .Byte(0xF9)
                         .Byte(0xFF)
                         .Byte(0xFF)
                         .Byte(0xFF)  // group -7
                         .Byte(2)
                         .Word(3)
                         .Word(9)
                         .Word(5)
                         .Word(6)
                         .Word(0x40)
                         .Double(1)
                         .Double(2)
                         .Double(3)
                         .Double(4)
                         .Get());
    // The common record is 4 + 1 + 5 x 2 = 15 bytes and the four coordinates are 4 x 8 = 32.
    EXPECT_EQ(bytes.size(), 15u + 32);
    EXPECT_EQ(line.Store(nullptr), 0);
}

// A point of pen style 100 carries code, angle and scale, and reads back with the next record
// in step.
TEST(JwRecordBytes, ACodedPointWritesCodeAngleAndScale) {
    CJwPoint point;
    point.SetPenStyle(100);
    point.SetPosition(10, -20);
    point.SetTemporary(1);
    point.SetCode(42);
    point.SetAngle(0.5);
    point.SetScale(2.0);
    // The extra number after the point stands for the next record: it comes out right only if Load
    // consumes exactly the point's bytes.
    const Bytes bytes = StoreBytes([&](CFile& f) {
        point.Store(&f);
        JwWriteDword(f, 0xA11CE);
    });
    EXPECT_EQ(bytes, ByteBuilder()
                         .Common(0, 100, 1, 0, 0, 0, 0)
                         .Double(10)
                         .Double(-20)
                         .Long(1)
                         .Long(42)
                         .Double(0.5)
                         .Double(2.0)
                         .Dword(0xA11CE)
                         .Get());
    MemoryArchive ar(bytes);
    CJwPoint read;
    ASSERT_EQ(read.Load(&ar.Archive(), kJwFormatJww), 1);
    EXPECT_EQ(read.GetCode(), 42);
    EXPECT_EQ(read.GetAngle(), 0.5);
    EXPECT_EQ(read.GetScale(), 2.0);
    DWORD next = 0;
    ar.Archive() >> next;
    EXPECT_EQ(next, 0xA11CEu);
}

TEST(JwRecordBytes, APlainPointEndsAfterItsTemporaryFlag) {
    CJwPoint point;
    point.SetCode(42);  // not written: the pen style is not 100
    const Bytes bytes = StoreBytes([&](CFile& f) { point.Store(&f); });
    EXPECT_EQ(bytes, ByteBuilder().Common(0, 1, 1, 0, 0, 0, 0).Double(0).Double(0).Long(0).Get());
}

TEST(JwRecordBytes, ArcWritesItsFullCircleFlagAsItStands) {
    CJwArc arc;
    arc.SetCentre(1, 2);
    arc.SetRadius(3);
    // An angle of a full turn is enough to make the last Long 1; the test never sets the flag
    // itself.
    arc.SetArcAngle(2 * std::numbers::pi);
    const Bytes full = StoreBytes([&](CFile& f) { arc.Store(&f); });
    EXPECT_EQ(full, ByteBuilder()
                        .Common(0, 1, 1, 0, 0, 0, 0)
                        .Double(1)
                        .Double(2)
                        .Double(3)
                        .Double(0)
                        .Double(2 * std::numbers::pi)
                        .Double(0)
                        .Double(1.0)
                        .Long(1)
                        .Get());
    // The same arc is used again to show that the flag follows the angle back to 0 and does not
    // stick.
    arc.SetArcAngle(std::numbers::pi);
    const Bytes half = StoreBytes([&](CFile& f) { arc.Store(&f); });
    EXPECT_EQ(half.back(), 0);
    // The flag is written low byte first, so a 1 would sit in this byte.
    EXPECT_EQ(half[half.size() - 4], 0);
}

TEST(JwRecordBytes, TextWritesTheSavedPenWidthAndTheKindWithItsOffsets) {
    CJwString text;
    text.SetPenWidth(7);  // replaced by the saved pen width
    text.SetSavedPenWidth(0);
    text.SetStart(1, 2);
    text.SetEnd(3, 4);
    text.SetTextKind(3);
    // Each flag adds its number to the kind when written: 3 + 20000 + 10000 = 30003.
    text.SetFlag20000();
    text.SetFlag10000();
    text.SetText("AB");
    const Bytes bytes = StoreBytes([&](CFile& f) { text.Store(&f); });
    // The test sets no font name, so MS Gothic is what a new text starts with.
    EXPECT_EQ(bytes, ByteBuilder()
                         .Common(0, 1, 1, 0, 0, 0, 0)
                         .Double(1)
                         .Double(2)
                         .Double(3)
                         .Double(4)
                         .Dword(30003)
                         .Double(4.0)
                         .Double(5.0)
                         .Double(0)
                         .Double(0)
                         .ShortString("MS Gothic")
                         .ShortString("AB")
                         .Get());
}

TEST(JwRecordBytes, SolidWritesItsRgbColourOnlyForPenColour10) {
    CJwRegion solid;
    solid.SetCorner(0, 1, 2);
    solid.SetCorner(3, 7, 8);
    ByteBuilder corners;
    corners.Double(1).Double(2);
    // Corners 1 and 2 were not set and are written as (0, 0) each, which makes these four zeros.
    for (int i = 0; i < 4; ++i) corners.Double(0);
    corners.Double(7).Double(8);
    EXPECT_EQ(StoreBytes([&](CFile& f) { solid.Store(&f); }),
              ByteBuilder().Common(0, 1, 1, 0, 0, 0, 0).Append(corners.Get()).Get());
    solid.SetPenColour(10);
    const DWORD colour = 0x00ABCDEF;
    solid.SetRgbColour(&colour);
    EXPECT_EQ(StoreBytes([&](CFile& f) { solid.Store(&f); }),
              ByteBuilder().Common(0, 1, 10, 0, 0, 0, 0).Append(corners.Get()).Dword(0x00ABCDEF).Get());
}

TEST(JwRecordBytes, BlockInsertAsWritten) {
    CJwBlock insert;
    insert.SetInsertPoint(100, 200);
    // The scales differ in size and sign, so an exchange of the two or a lost minus would show.
    insert.SetScales(-1, 2);
    insert.SetRotation(0.5);
    insert.SetNumber(3);
    EXPECT_EQ(StoreBytes([&](CFile& f) { insert.Store(&f); }), ByteBuilder()
                                                                   .Common(0, 1, 1, 0, 0, 0, 0)
                                                                   .Double(100)
                                                                   .Double(200)
                                                                   .Double(-1)
                                                                   .Double(2)
                                                                   .Double(0.5)
                                                                   .Long(3)
                                                                   .Get());
}

// The definition is stamped with the current time and ends with its member count in the long
// form; the time reads back through the 32-bit form.
TEST(JwRecordBytes, BlockDefinitionAsWrittenAndReadBack) {
    CJwList definition;
    definition.SetNumber(4);
    definition.SetReferenceFlag(1);
    definition.SetName("KVN_GROUP_4");
    definition.SetMemberCount(12);
    const Bytes bytes = StoreBytes([&](CFile& f) { definition.Store(&f); });
    // Taken after Store, because storing sets the stamp; an earlier value need not match the bytes
    // written.
    const DWORD stamp = DWORD(definition.GetTimeStamp().GetTime());
    // Rules out a stamp that was never set, as 0 on both sides would still compare equal below.
    EXPECT_NE(stamp, 0u);
    // The count takes 0xFFFF and then 32 bits, even though 12 would fit in one word. ReadCount
    // takes 0xFFFF as the sign that the 32-bit count follows.
    EXPECT_EQ(bytes, ByteBuilder()
                         .Common(0, 1, 1, 0, 0, 0, 0)
                         .Long(4)
                         .Long(1)
                         .Dword(stamp)
                         .ShortString("KVN_GROUP_4")
                         .Word(0xFFFF)
                         .Dword(12)
                         .Get());
    MemoryArchive ar(bytes);
    CJwList read;
    ASSERT_EQ(read.Load(&ar.Archive()), 1);
    EXPECT_EQ(read.GetKind(), kJwKindBlockDefinition);
    EXPECT_EQ(read.GetNumber(), 4);
    EXPECT_EQ(read.GetReferenceFlag(), 1);
    EXPECT_EQ(read.GetTimeStamp(), definition.GetTimeStamp());
    EXPECT_EQ(read.GetName(), CString("KVN_GROUP_4"));
    EXPECT_EQ(ar->ReadCount(0), 12u);  // the count is the element section's to read
}

TEST(JwRecordBytes, ALongTextIsWrittenWholeAndReadBackWhole) {
    CJwString text;
    // A length of 70000 does not fit in 16 bits; cut to 16 bits it would become 4464, and the text
    // would come back short.
    std::string body(70000, 'w');
    // A different last character shows that the end of the text itself arrived, not just the right
    // number of characters.
    body[69999] = 'E';
    ASSERT_EQ(text.SetText(CString(body.data(), int(body.size()))), 1);
    const Bytes bytes = StoreBytes([&](CFile& f) { text.Store(&f); });
    MemoryArchive ar(bytes);
    CJwString read;
    ASSERT_EQ(read.Load(&ar.Archive()), 1);
    EXPECT_EQ(read.GetText().GetLength(), 70000);
    EXPECT_EQ(read.GetText().Right(1), CString("E"));
    EXPECT_EQ(ar->GetRemaining(), 0u);
}

TEST(JwRecordClasses, EveryElementClassIsCreatableByName) {
    const char* names[] = {"CJwCommonElem", "CJwLine",        "CJwPoint",  "CJwArc",   "CJwDiameter", "CJwEllipse",
                           "CJwString",     "CJwParallelDim", "CJwRegion", "CJwBlock", "CJwList"};
    for (const char* name : names) {
        // CreateObject looks the class up by name among the run-time classes registered with MFC
        // and gives null for one it does not find. The caller owns the object, hence the
        // unique_ptr.
        std::unique_ptr<CObject> object(CRuntimeClass::CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CJwCommonElem))) << name;
        EXPECT_EQ(static_cast<CJwCommonElem*>(object.get())->GetVersion(), 700) << name;
    }
}

// Each Load has to test the archive's direction before it touches the data, return 0 for a storing
// one and put nothing into it.
TEST(JwRecordClasses, LoadRefusesAStoringArchive) {
    CMemFile file;
    CCustomArchive ar(&file, CArchive::store);
    CJwLine line;
    CJwPoint point;
    CJwArc arc;
    CJwString text;
    CJwParallelDim dim;
    CJwRegion solid;
    CJwBlock insert;
    CJwList definition;
    EXPECT_EQ(line.Load(&ar, kJwFormatJww), 0);
    EXPECT_EQ(point.Load(&ar, kJwFormatJww), 0);
    EXPECT_EQ(arc.Load(&ar, kJwFormatJww), 0);
    EXPECT_EQ(text.Load(&ar), 0);
    EXPECT_EQ(dim.Load(&ar), 0);
    EXPECT_EQ(solid.Load(&ar), 0);
    EXPECT_EQ(insert.Load(&ar), 0);
    EXPECT_EQ(definition.Load(&ar), 0);
    // Close flushes the archive's buffer into the file; checked before that, the length could be 0
    // even if a Load had written something.
    ar.Close();
    EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
