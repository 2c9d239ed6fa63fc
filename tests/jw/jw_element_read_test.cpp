// The element section reader on small drawings written with our own writers: the count forms,
// the grammar of the definition list (empty definitions and a zero definition count included),
// damaged tags, members refused as they are read, and where reading stops, judged by whether the
// image section after it was read.
#include "jw/jw_element.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "jww_fixture.h"

namespace {

using jwtest::Bytes;
using jwtest::HostView;
using jwtest::JwwFixture;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;

// An empty image section (its count 0): read after a sound element section, so nothing is left.
constexpr DWORD kEmptyImageSection = 0;

struct Imported {
    size_t lines = 0;
    size_t groups = 0;
    size_t left = 0;  // bytes the reader did not take
};

// Imports the bytes and tells what the host holds and what was left unread.
Imported Import(hostsim::TestHost& host, const Bytes& bytes) {
    MemoryArchive archive(bytes);
    auto reader = std::make_unique<CJwwDataAnalysis>();
    reader->Read(archive.Archive());
    HostView view{host.Host()};
    return {view.CountOfType(host_record::kLine), view.CountOfType(host_record::kComposite),
            size_t(archive.Archive().GetRemaining())};
}

TEST(JwElementRead, ReadsTheShortAndTheLongCountFormsAlike) {
    for (bool longForm : {false, true}) {
        hostsim::TestHost host;
        JwwFixture file;
        file.Count(2, longForm).Line(0, 0, 1, 0).Line(0, 0, 0, 1).Count(0).Dword(kEmptyImageSection);
        const Imported got = Import(host, file.Get());
        EXPECT_EQ(got.lines, 2u);
        EXPECT_EQ(got.left, 0u) << "the image section followed the elements";
    }
}

// An empty section consumes the count after it, in either form, and nothing more.
TEST(JwElementRead, AnEmptySectionConsumesTheCountAfterIt) {
    for (bool longForm : {false, true}) {
        hostsim::TestHost host;
        JwwFixture file;
        file.Count(0, longForm).Count(0, longForm).Dword(kEmptyImageSection);
        const Imported got = Import(host, file.Get());
        EXPECT_EQ(got.lines, 0u);
        EXPECT_EQ(got.left, 0u);
    }
}

TEST(JwElementRead, SkipsZeroWordsBeforeATag) {
    hostsim::TestHost host;
    JwwFixture file;
    file.Count(2).Line(0, 0, 1, 0).Word(0).Word(0).Line(0, 0, 0, 1).Count(0).Dword(kEmptyImageSection);
    const Imported got = Import(host, file.Get());
    EXPECT_EQ(got.lines, 2u);
    EXPECT_EQ(got.left, 0u);
}

// A reference to a class never registered: 101, what was read stays, and nothing after the
// damage is read (the image section's position is unknown).
TEST(JwElementRead, AnUnknownClassReferenceEndsTheSectionWithWhatWasRead) {
    hostsim::TestHost host;
    ReportedErrors errors;
    JwwFixture file;
    file.Count(3).Line(0, 0, 1, 0).Word(0x8003).Line(0, 0, 0, 1).Count(0).Dword(kEmptyImageSection);
    const Imported got = Import(host, file.Get());
    EXPECT_EQ(got.lines, 1u);
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{101}));
    EXPECT_GT(got.left, 4u) << "the image section is not read";
}

// The definition list: each row is a stream after one insert of definition 1 and says how many
// lines and groups it builds and what it leaves for the image section.
TEST(JwElementRead, ReadsTheDefinitionListWhateverItsCounts) {
    struct Case {
        const char* name;
        std::function<void(JwwFixture&)> definitions;
        size_t lines, groups;
    };
    const Case cases[] = {
        {"one definition", [](JwwFixture& f) { f.Count(1).Definition(1, "a", 2).Line(0, 0, 1, 0).Line(0, 0, 0, 1); }, 2,
         1},
        {"an empty definition closes at once",
         [](JwwFixture& f) { f.Count(2).Definition(2, "empty", 0).Definition(1, "a", 1).Line(0, 0, 1, 0); }, 1, 1},
        {"a definition count of 0 ends the section", [](JwwFixture& f) { f.Count(0); }, 0, 0},
        {"a long definition count", [](JwwFixture& f) { f.Count(1, true).Definition(1, "a", 1).Line(0, 0, 1, 0); }, 1,
         1},
        {"an unused definition is not built",
         [](JwwFixture& f) {
             f.Count(2).Definition(7, "b", 1).Line(5, 5, 6, 6).Definition(1, "a", 1).Line(0, 0, 1, 0);
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostsim::TestHost host;
        ReportedErrors errors;
        JwwFixture file;
        file.Count(1).Insert(1, 0, 0);
        c.definitions(file);
        file.Dword(kEmptyImageSection);
        const Imported got = Import(host, file.Get());
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.groups, c.groups);
        EXPECT_EQ(got.left, 0u);
        EXPECT_TRUE(errors.Codes().empty());
    }
}

// A member refused as it is read (an insert of scale 0 or of an angle that is no number, 212; a
// circle of radius 0, 206) still counts among its definition's members: the definitions after it
// are read and built whole, it is the one error, and the image section after them is read. The
// definition had stayed open, the next one was read as its members and the file taken for damaged
// (101).
TEST(JwElementRead, AMemberRefusedAsItIsReadCountsInItsDefinition) {
    struct Case {
        const char* name;
        std::function<void(JwwFixture&)> refused;
        UINT code;
    };
    const Case cases[] = {
        {"an insert of scale 0", [](JwwFixture& f) { f.Insert(1, 0, 0, 0, 1); }, 212},
        {"an insert turned by no number", [](JwwFixture& f) { f.Insert(1, 0, 0, 1, 1, std::nan("")); }, 212},
        {"a circle of radius 0",
         [](JwwFixture& f) {
             CJwArc circle;
             circle.SetCentre(1, 1);
             circle.SetRadius(0);
             circle.SetArcAngle(2 * 3.14159265358979323846);
             circle.SetFlatness(1);
             f.Record(kJwKindArc, circle);
         },
         206},
    };
    for (const bool alone : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (alone ? ", alone" : ", between two lines"));
            hostsim::TestHost host;
            ReportedErrors errors;
            JwwFixture file;
            file.Count(3).Insert(1, 0, 0).Insert(2, 50, 0).Insert(3, 100, 0);
            file.Count(3).Definition(1, "a", 2).Line(0, 0, 1, 0).Line(0, 0, 0, 1);
            file.Definition(2, "b", alone ? 1 : 3);
            if (!alone) file.Line(0, 0, 2, 2);
            c.refused(file);
            if (!alone) file.Line(0, 2, 2, 0);
            file.Definition(3, "c", 3).Line(0, 0, 1, 1).Line(1, 1, 2, 0).Line(2, 0, 0, 0);
            file.Dword(kEmptyImageSection);
            const Imported got = Import(host, file.Get());
            EXPECT_EQ(got.lines, alone ? 5u : 7u);
            EXPECT_EQ(got.groups, alone ? 2u : 3u);
            EXPECT_EQ(got.left, 0u) << "the image section was read";
            EXPECT_EQ(errors.Codes(), (std::vector<UINT>{c.code}));
        }
    }
}

}  // namespace
