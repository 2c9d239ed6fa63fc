// The header on import: the host drawing it creates (paper, scale, names, window) and the
// activation of the view that shows a drawing.
#include <cstring>

#include "host/host_drawings.h"
#include "hostsim/test_host.h"
#include "jw/jw_header.h"
#include "jw_test_support.h"

namespace {

using jwtest::Bytes;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;
using jwtest::StoreBytes;

constexpr size_t kGroupZeroScaleOffset = 33;

// The bytes come from the writer itself, so these tests need no sample drawing. WriteJwwHeader
// writes the header object as it stands, without a current host drawing.
Bytes HeaderBytes(int paperCode, double groupZeroScale) {
    CJwHeader header;
    header.SetPaperSize(paperCode);
    header.SetGroupScale(0, groupZeroScale);
    return StoreBytes([&](CFile& file) { header.WriteJwwHeader(file); });
}

TEST(JwHeaderImport, CreatesTheHostDrawingWithThePaperAndScaleOfTheHeader) {
    hostsim::TestHost host;
    // The path has to be set before the read, because the new drawing takes its name from it and
    // its title from the file name without folder and extension.
    ConvGetApp()->SetCurrentFilePath("C:\\plans\\house.jww");
    MemoryArchive archive(HeaderBytes(2, 50));
    CJwHeader header;
    // Read answers the handle of the drawing it created, or 0, and leaves that drawing current.
    const uint64_t drawing = header.Read(archive.Archive());
    ASSERT_NE(drawing, 0u);
    EXPECT_EQ(HostGetCurrentDrawing(), drawing);
    const HostDrawingSettings& settings = host->Drawings().Find(drawing)->settings;
    EXPECT_EQ(settings.settingsCode, 1900);
    EXPECT_STREQ(settings.drawingName, "C:\\plans\\house.jww");
    EXPECT_STREQ(settings.titleName, "house");
    EXPECT_STREQ(settings.cad, "cad");
    // The header holds the denominator and the host the ratio: group 0 at 50 gives 1/50 = 0.02,
    // and a sheet 594 wide covers 594 * 50 = 29700 drawing units.
    EXPECT_DOUBLE_EQ(settings.scale, 0.02);
    EXPECT_DOUBLE_EQ(settings.paperWidth, 594);
    EXPECT_DOUBLE_EQ(settings.paperHeight, 420);
    EXPECT_DOUBLE_EQ(settings.drawingWidth, 594 * 50);
    EXPECT_EQ(settings.paperSize, 18);
    EXPECT_NE(host->Drawings().Find(drawing)->view, 0u);
}

// A group-0 scale of 0, a negative one or one that gives a drawing's scale beyond 1e-9 to 1e9 in
// the file gives the drawing scale 1.
TEST(JwHeaderImport, TakesAZeroOrNegativeGroupScaleAsOneForTheDrawing) {
    for (const double scale : {0.0, -50.0, 1e12, 1e-12}) {
        SCOPED_TRACE(scale);
        hostsim::TestHost host;
        ReportedErrors errors;
        Bytes bytes = HeaderBytes(3, 1);
        std::memcpy(&bytes[kGroupZeroScaleOffset], &scale, sizeof scale);
        MemoryArchive archive(bytes);
        CJwHeader header;
        const uint64_t drawing = header.Read(archive.Archive());
        ASSERT_NE(drawing, 0u);
        EXPECT_DOUBLE_EQ(host->Drawings().Find(drawing)->settings.scale, 1.0);
        EXPECT_EQ(header.GetHostDrawingScale(), 1.0);
        EXPECT_EQ(errors.Codes(), (std::vector<UINT>{204}));
    }
}

TEST(JwHeaderImport, CreatesNoDrawingForARefusedHeaderOrAStop) {
    hostsim::TestHost host;
    ReportedErrors errors;
    Bytes bytes = HeaderBytes(3, 1);
    // One wrong byte in the signature is refused with 103, before a host drawing is made.
    bytes[0] = 'X';
    MemoryArchive broken(bytes);
    CJwHeader header;
    EXPECT_EQ(header.Read(broken.Archive()), 0u);
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{103}));
    MemoryArchive stopped(HeaderBytes(3, 1));
    // The stop request lives in the shared application object, so it is taken back right after the
    // read; left set, it would stop the imports of later tests too.
    ConvGetApp()->SetStopRequested(1);
    EXPECT_EQ(header.Read(stopped.Archive()), 0u);
    ConvGetApp()->SetStopRequested(0);
    EXPECT_EQ(host->Drawings().Count(), 0u);
}

// The second argument 1 forbids a switch to another frame. Reading b leaves it current, so asking
// for a with 1 answers 0 and changes nothing, while 0 switches to a. The last call answers 1
// despite the limit, because a is by then the current drawing.
TEST(JwHeaderImport, ActivatesTheViewOfADrawingInAnotherFrameOnlyWhenAsked) {
    hostsim::TestHost host;
    CJwHeader header;
    MemoryArchive first(HeaderBytes(3, 1));
    const uint64_t a = header.Read(first.Archive());
    MemoryArchive second(HeaderBytes(3, 1));
    const uint64_t b = header.Read(second.Archive());
    ASSERT_EQ(HostGetCurrentDrawing(), b);
    EXPECT_EQ(CJwHeader::ActivateDrawingWindow(a, 1), 0);
    EXPECT_EQ(HostGetCurrentDrawing(), b);
    EXPECT_EQ(CJwHeader::ActivateDrawingWindow(a, 0), 1);
    EXPECT_EQ(HostGetCurrentDrawing(), a);
    EXPECT_EQ(CJwHeader::ActivateDrawingWindow(a, 1), 1);
}

}  // namespace
