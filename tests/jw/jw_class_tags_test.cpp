// The class tags of the element section: map indexes of new classes, the short and long tag
// forms written and read back, the class names and kinds, and references to unknown classes.
#include "jw/jw_class_tags.h"

#include "jw_test_support.h"

namespace {

using jwtest::ByteBuilder;
using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;
using jwtest::StoreBytes;

// A new class takes index objects so far + classes so far + 1, and its short tag is 0x8000 plus
// that index. The line class gets 0 + 0 + 1 = 1, the point class 2 + 1 + 1 = 4. Index 2 belongs to
// an object, so tag 0x8002 names no class.
TEST(JwClassTags, IndexesCountObjectsAndClassesBeforeTheNewClass) {
    CJwClassTagList tags;
    EXPECT_EQ(tags.RegisterClassTag(0, "CDataSen"), kJwKindLine);
    EXPECT_EQ(tags.RegisterClassTag(2, "CDataTen"), kJwKindPoint);  // after two lines
    // Starts at 1 so that the 0 expected below shows the output was written for a short tag too.
    uint64_t low = 1, tag = 0;
    ASSERT_EQ(tags.FindClassTag(kJwKindLine, &low, &tag), 1);
    EXPECT_EQ(tag, 0x8001u);
    EXPECT_EQ(low, 0u);
    ASSERT_EQ(tags.FindClassTag(kJwKindPoint, &low, &tag), 1);
    EXPECT_EQ(tag, 0x8004u);
    EXPECT_EQ(tags.FindClassKind(0x8004), kJwKindPoint);
    EXPECT_EQ(tags.FindClassKind(0x8002), 0);
}

// A class name and the kind it must register as; kind 0 stands for a name that must be turned
// away.
struct NameCase {
    const char* name;
    int kind;
};

class JwClassNames : public testing::TestWithParam<NameCase> {};

// A name without a kind must also leave the list empty, hence the count of 0 for kind 0.
TEST_P(JwClassNames, MapsTheWordAfterCDataToAKind) {
    CJwClassTagList tags;
    EXPECT_EQ(tags.RegisterClassTag(0, GetParam().name), GetParam().kind);
    EXPECT_EQ(tags.GetCount(), GetParam().kind ? 1 : 0);
}

// The edge cases: the match is case-sensitive (CDatasen fails), the prefix may be absent (Sen) or
// repeated (CDataCDataSunpou), and an empty name gives 0.
INSTANTIATE_TEST_SUITE_P(Names, JwClassNames,
                         testing::Values(NameCase{"CDataSen", 1}, NameCase{"CDataTen", 2}, NameCase{"CDataEnko", 3},
                                         NameCase{"CDataMoji", 4}, NameCase{"CDataSunpou", 5},
                                         NameCase{"CDataSolid", 6}, NameCase{"CDataBlock", 7}, NameCase{"CDataList", 8},
                                         NameCase{"CDataImage", 0}, NameCase{"CDatasen", 0}, NameCase{"", 0},
                                         NameCase{"Sen", 1}, NameCase{"CDataCDataSunpou", 5}));

// The first write of a kind registers it and puts out 0xFFFF, a schema word, the name's length and
// the name; a later write finds it in the same list and puts out its tag alone. The point class
// between them does not disturb the line's 0x8001.
TEST(JwClassTags, WritesANewClassThenItsShortTag) {
    CJwClassTagList tags;
    const Bytes bytes = StoreBytes([&](CFile& f) {
        tags.WriteClassTag(f, kJwKindLine, 0);
        tags.WriteClassTag(f, kJwKindLine, 1);
        tags.WriteClassTag(f, kJwKindPoint, 2);
        tags.WriteClassTag(f, kJwKindLine, 3);
    });
    EXPECT_EQ(bytes, ByteBuilder()
                         .Word(0xFFFF)
                         .Word(700)
                         .Word(8)
                         .Text("CDataSen")
                         .Word(0x8001)
                         .Word(0xFFFF)
                         .Word(700)
                         .Word(8)
                         .Text("CDataTen")
                         .Word(0x8001)
                         .Get());
}

// Index 0x7FFE is the last short tag (0xFFFE); from 0x7FFF on the long form is written, and a
// long-form reference is found again by its two words.
TEST(JwClassTags, LongFormClassesAreWrittenAndFoundAgain) {
    CJwClassTagList writer;
    const Bytes bytes = StoreBytes([&](CFile& f) {
        // The short tag of 0x7FFE is 0xFFFE; one index higher would give 0xFFFF, the mark of a new
        // class.
        writer.WriteClassTag(f, kJwKindLine, 0x7FFD);  // index 0x7FFE
        writer.WriteClassTag(f, kJwKindLine, 0x7FFE);
        writer.WriteClassTag(f, kJwKindText, 0x1FFFE);  // index 0x1FFFE + 1 + 1 = 0x20000
        writer.WriteClassTag(f, kJwKindText, 0x20001);
    });
    // The long form is the word 0x7FFF, then 0x80000000 plus the index, low word first: index
    // 0x20000 gives 0x0000, 0x8002.
    EXPECT_EQ(bytes, ByteBuilder()
                         .Word(0xFFFF)
                         .Word(700)
                         .Word(8)
                         .Text("CDataSen")
                         .Word(0xFFFE)
                         .Word(0xFFFF)
                         .Word(700)
                         .Word(9)
                         .Text("CDataMoji")
                         .Word(0x7FFF)
                         .Word(0x0000)
                         .Word(0x8002)
                         .Get());

    // A fresh list has to rebuild the indexes from the stream, so each read is given the object
    // count its write had. The caller takes the first word; ReadClassTag takes whatever follows
    // it.
    CJwClassTagList reader;
    MemoryArchive ar(bytes);
    WORD tag = 0;
    ar.Archive() >> tag;
    EXPECT_EQ(reader.ReadClassTag(ar.Archive(), tag, 0x7FFD), kJwKindLine);
    ar.Archive() >> tag;
    EXPECT_EQ(reader.ReadClassTag(ar.Archive(), tag, 0x7FFE), kJwKindLine);
    ar.Archive() >> tag;
    EXPECT_EQ(reader.ReadClassTag(ar.Archive(), tag, 0x1FFFE), kJwKindText);
    ar.Archive() >> tag;
    EXPECT_EQ(reader.ReadClassTag(ar.Archive(), tag, 0x20001), kJwKindText);
    EXPECT_EQ(ar->GetRemaining(), 0u);
}

// The long-form index 0x10000 has the same two words as the short tag 0x8001; the two are told
// apart by their form.
TEST(JwClassTags, ALongFormClassDoesNotAnswerForAShortTag) {
    CJwClassTagList tags;
    EXPECT_EQ(tags.RegisterClassTag(0xFFFF, "CDataEnko"), kJwKindArc);  // index 0x10000
    EXPECT_EQ(tags.FindClassKind(0x8001), 0);
    EXPECT_EQ(tags.FindClassKindLong(0x0000, 0x8001), kJwKindArc);
    // One class is already listed, so the index is 0 + 1 + 1 = 2. Its long-form words would be
    // 0x0002, 0x8000, and they must not match a class held in short form.
    EXPECT_EQ(tags.RegisterClassTag(0, "CDataSen"), kJwKindLine);  // index 2, short
    EXPECT_EQ(tags.FindClassKindLong(0x0002, 0x8000), 0);
}

TEST(JwClassTags, AReferenceToAClassNeverRegisteredReports101) {
    ReportedErrors errors;
    CJwClassTagList tags;
    // The two words serve the long-form read: index 1, low word first. The short tag 0x8003 needs
    // nothing from the archive.
    MemoryArchive ar(ByteBuilder().Word(0x0001).Word(0x8000).Get());
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0x8003, 4), 0);
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0x7FFF, 4), 0);
    // Both reads fail, yet the list of codes holds a single 101.
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{101});
}

TEST(JwClassTags, ObjectReferencesAndTheNullTagAreNoClasses) {
    ReportedErrors errors;
    CJwClassTagList tags;
    tags.RegisterClassTag(0, "CDataSen");
    // This word must stay unread: the 2 bytes left at the end show that none of the three tags
    // draws on the archive.
    MemoryArchive ar(ByteBuilder().Word(0).Get());
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0x0000, 1), 0);
    // Index 1 is the registered line class, but without the 0x8000 bit the tag refers to an
    // object.
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0x0001, 1), 0);
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0x7FFE, 1), 0);
    EXPECT_EQ(ar->GetRemaining(), 2u);
    EXPECT_TRUE(errors.Codes().empty());
}

TEST(JwClassTags, AnUnknownNewClassYieldsZeroWithoutAReport) {
    ReportedErrors errors;
    CJwClassTagList tags;
    MemoryArchive ar(ByteBuilder().Word(700).Word(10).Text("CDataImage").Get());
    EXPECT_EQ(tags.ReadClassTag(ar.Archive(), 0xFFFF, 0), 0);
    EXPECT_EQ(tags.GetCount(), 0);
    EXPECT_TRUE(errors.Codes().empty());
}

TEST(JwClassTags, AClassNameLongerThanTheDataRaisesEndOfFile) {
    CJwClassTagList tags;
    // The length word claims 40000 characters where 8 follow.
    MemoryArchive ar(ByteBuilder().Word(700).Word(40000).Text("CDataSen").Get());
    try {
        tags.ReadClassTag(ar.Archive(), 0xFFFF, 0);
        ADD_FAILURE() << "no exception";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        // MFC throws its exceptions by pointer, so the handler has to release them with Delete.
        e->Delete();
    }
    EXPECT_EQ(tags.GetCount(), 0);
}

TEST(JwClassTags, FindClassTagRefusesMissingOutputsAndKindZero) {
    CJwClassTagList tags;
    tags.RegisterClassTag(0, "CDataSen");
    uint64_t low = 0, tag = 0;
    EXPECT_EQ(tags.FindClassTag(0, &low, &tag), 0);
    EXPECT_EQ(tags.FindClassTag(kJwKindLine, nullptr, &tag), 0);
    // The list is not empty here; the kind asked for is simply not in it.
    EXPECT_EQ(tags.FindClassTag(kJwKindPoint, &low, &tag), 0);
}

TEST(JwClassTags, CCodeIsCreatableByName) {
    // CreateObject looks the name up among the registered runtime classes and returns null when it
    // finds none; the pointer owns the new object.
    std::unique_ptr<CObject> code(CRuntimeClass::CreateObject("CCode"));
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->IsKindOf(RUNTIME_CLASS(CCode)));
}

}  // namespace
