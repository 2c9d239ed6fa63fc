// Writing the header of the current host drawing: the paper chosen for the drawing's size, the
// host modes set on the way, the SXF line-type block's position handed to the application
// object, and nothing written without a current drawing.
#include "jw/jw_header.h"

#include "hostsim/test_host.h"
#include "jw_test_support.h"

namespace {

using jwtest::Bytes;

int32_t PaperCodeWritten(CMemFile& file) {
    BYTE bytes[4] = {};
    file.Seek(13, CFile::begin);
    file.Read(bytes, 4);
    return int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
}

TEST(JwHeaderHost, WritesTheCurrentDrawingOnThePaperThatHoldsIt) {
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("plan");
    host->Drawings().Find(drawing)->settings.paperWidth = 300;
    host->Drawings().Find(drawing)->settings.paperHeight = 200;
    host->Command().sizeMode = 2;
    CMemFile file;
    CJwHeader header;
    ASSERT_EQ(header.WriteJww(&file), 1);
    EXPECT_EQ(file.GetLength(), 14095u);
    EXPECT_EQ(PaperCodeWritten(file), 3);
    EXPECT_EQ(header.GetPaperWidth(), 420.0);
    EXPECT_EQ(host->Command().sizeMode, 1);
    EXPECT_EQ(host->Command().mode1774, 2);
    ConvGetApp()->SeekSxfLineTypePosition(file);
    EXPECT_EQ(file.GetPosition(), 10382u);
}

TEST(JwHeaderHost, WritesNothingWithoutACurrentDrawing) {
    hostsim::TestHost host;
    CMemFile file;
    CJwHeader header;
    EXPECT_EQ(header.WriteJww(&file), 0);
    EXPECT_EQ(header.WriteJww(nullptr), 0);
    EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
