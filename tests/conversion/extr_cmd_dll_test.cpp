// The application object: its values after construction, the log drive of the current mode's
// settings file, and the remembered position of the header's SXF line-type block.
#include "conversion/extr_cmd_dll.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/error_log.h"

namespace {

// The length is passed explicitly, so the comparison covers the whole string and does not stop at
// an embedded zero byte.
std::string Bytes(const CString& text) {
    return std::string(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
}

TEST(ExtrCmdDll, StartsWithTheValuesOfALoadedLibrary) {
    CExtrCmdDLL app;
    EXPECT_EQ(app.GetReadVersion(), 700);
    EXPECT_EQ(app.GetMode(), 0);
    EXPECT_EQ(app.GetExportList(), nullptr);
    EXPECT_EQ(app.GetViewMode(), 1);
    const ExportRange range = app.GetExportRange();
    EXPECT_EQ(range.x1, 0.0);
    EXPECT_EQ(range.y2, 0.0);
    EXPECT_EQ(app.GetAskOnError(), 1);
    EXPECT_EQ(app.GetErrorInfoCount(), 0);
    // Index 255 gives itself back, while 256 lies past the range and gives 0.
    EXPECT_EQ(app.GetHostLayer(255), 255);
    EXPECT_EQ(app.GetHostLayer(256), 0);
    EXPECT_EQ(app.GetJwcSubLine(), 1);
    EXPECT_EQ(app.GetAlwaysAskHowToProc(), 0);
}

struct DriveCase {
    int mode;
    const char* importPath;
    const char* exportPath;
    const char* drive;
    const char* folder;
};

class ExtrCmdDllLogDrive : public testing::TestWithParam<DriveCase> {};

// Both settings paths are set before the mode, so taking the drive from the wrong rules shows up:
// mode 0 must follow the import path and mode 1 the export path.
TEST_P(ExtrCmdDllLogDrive, IsTheDriveOfTheCurrentModesSettingsFile) {
    const DriveCase& c = GetParam();
    CExtrCmdDLL app;
    app.GetImportRules().SetIniPath(c.importPath);
    app.GetExportRules().SetIniPath(c.exportPath);
    app.SetMode(c.mode);
    EXPECT_EQ(Bytes(app.GetLogDrive()), c.drive);
    EXPECT_EQ(Bytes(ConvBuildLogFolder(app.GetLogDrive())), c.folder);
}

// The drive keeps the case of the path, but the folder is built in upper case: "e:\y" gives drive
// "e:" and folder "E:\JwTransLog". In mode 0 an empty import path yields no drive, although the
// export path has one, and "C" without a colon yields none either.
INSTANTIATE_TEST_SUITE_P(Cases, ExtrCmdDllLogDrive,
                         testing::Values(DriveCase{0, "D:\\x\\sysdata\\Xandrel.ini", "e:\\y", "D:", "D:\\JwTransLog"},
                                         DriveCase{1, "D:\\x\\sysdata\\Xandrel.ini", "e:\\y", "e:", "E:\\JwTransLog"},
                                         DriveCase{0, "", "e:\\y", "", "\\JwTransLog"},
                                         DriveCase{0, "C", "", "", "\\JwTransLog"}));

TEST(ExtrCmdDll, SeeksBackToTheRememberedLineTypeBlock) {
    CExtrCmdDLL app;
    CMemFile file;
    file.Write("0123456789", 10);
    // The position 6 is remembered, the file then stands at its end, 10, and seeking must bring it
    // back to 6.
    file.Seek(6, CFile::begin);
    app.SaveSxfLineTypePosition(file);
    file.SeekToEnd();
    app.SeekSxfLineTypePosition(file);
    EXPECT_EQ(file.GetPosition(), 6u);
}

}  // namespace
