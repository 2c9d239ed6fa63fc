// The import command with a list of paths: splitting the data into paths, the batch state of
// an import started from the file manager, and StartExtrCmd converting each listed drawing in
// its own progress dialog into a new host drawing of the substitute host.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/conversion_command.h"
#include "conversion/extr_cmd_dll.h"
#include "conversion/jw_data_analysis.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "temp_folder.h"
#include "win32/ui_driver.h"
#include "win32/winclock.h"

namespace {

std::vector<std::string> Split(const char* data) {
    ConversionCommand command;
    const int found = command.SplitPaths(data);
    std::vector<std::string> paths;
    for (int i = 0; i < command.m_paths.GetSize(); ++i) paths.emplace_back(static_cast<LPCSTR>(command.m_paths[i]));
    EXPECT_EQ(found, paths.empty() ? 0 : 1);
    return paths;
}

TEST(ImportCommand, SplitsTheDataIntoPathsInOneScanForEitherExtension) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(Split("C:\\a\\x.jwwC:\\a\\y.jww"), (Paths{"C:\\a\\x.jww", "C:\\a\\y.jww"}));
    EXPECT_EQ(Split("C:\\a\\x.jww"), (Paths{"C:\\a\\x.jww"}));
    // Mixed kinds keep every file, in the order given.
    EXPECT_EQ(Split("C:\\a\\x.jwwD:\\b\\y.JWCC:\\c\\z.Jww"), (Paths{"C:\\a\\x.jww", "D:\\b\\y.JWC", "C:\\c\\z.Jww"}));
    EXPECT_EQ(Split("C:\\a\\x.jwcC:\\a\\y.jww"), (Paths{"C:\\a\\x.jwc", "C:\\a\\y.jww"}));
    // Text between two paths up to the next drive letter is dropped.
    EXPECT_EQ(Split("C:\\a\\x.jww \"D:\\y.jww"), (Paths{"C:\\a\\x.jww", "D:\\y.jww"}));
    EXPECT_EQ(Split("x:OpenBitMapOnly"), Paths{});
    EXPECT_EQ(Split(""), Paths{});
    EXPECT_EQ(Split(nullptr), Paths{});
}

TEST(ImportCommand, TellsTheFileKindByTheExtensionInAnyCase) {
    const struct {
        const char* path;
        int kind;
    } cases[] = {{"C:\\a\\x.JWW", 1}, {"C:\\a\\x.jwc", 2}, {"C:\\a\\x.dxf", 0}, {"", 0}};
    for (const auto& c : cases) {
        ConvGetApp()->SetCurrentFilePath(c.path);
        EXPECT_EQ(ConvGetFileKind(), c.kind) << c.path;
    }
}

// What the run of one file reports before any drawing exists.
TEST(ImportRun, RefusesWhatIsNoReadableDrawing) {
    TempFolder folder;
    std::ofstream(folder.Path("short.jww"), std::ios::binary) << "JwwData.1";
    std::ofstream(folder.Path("plan.dxf"), std::ios::binary) << "0\nSECTION\n";
    std::ofstream(folder.Path("old.jwc"), std::ios::binary) << "JwcData." << std::string(60, '0');
    const struct {
        const char* file;
        UINT code;
    } cases[] = {{"short.jww", 101}, {"plan.dxf", 102}, {"absent.jww", 102}, {"old.jwc", 103}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        hostsim::TestHost host;
        CExtrCmdDLL app;
        ConvSetApp(&app);
        app.SetCurrentFilePath(folder.Windows(c.file));
        auto job = std::make_unique<ImportJob>();
        ConvRunImport(*job);
        const auto& infos = app.GetProgressInfo().GetErrorControl().GetInfos();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos.back()->GetCodeAt(0), c.code);
        EXPECT_EQ(host->Drawings().Count(), 0u);
        ConvSetApp(ConvGetModuleApp());
    }
}

// The batch keys of the file-manager import, with indices far beyond what a 16-byte key holds.
class ExplorerBatch : public testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<CExtrCmdDLL>();
        ConvSetApp(app_.get());
        app_->GetImportRules().SetIniPath(folder_.Windows("Xandrel.ini"));
    }
    void TearDown() override { ConvSetApp(ConvGetModuleApp()); }
    std::string Ini() const { return folder_.Read("Xandrel.ini"); }
    void Write(const char* key, const char* value) {
        ::WritePrivateProfileStringA("IMPORT_FROM_EXPLORER", key, value, folder_.Windows("Xandrel.ini"));
    }

    TempFolder folder_;
    std::unique_ptr<CExtrCmdDLL> app_;
    ConversionCommand command_;
};

TEST_F(ExplorerBatch, AppendsTheErrorsOfAFileAfterTheStoredOnes) {
    Write("ERROR_TOTAL", "123456");
    app_->SetCurrentFilePath("C:\\a\\x.jww");
    app_->ReportError(205);
    app_->ReportError(207);
    command_.SaveExplorerBatchState(0);
    const std::string ini = Ini();
    EXPECT_NE(ini.find("FILE_PATH_123456=C:\\a\\x.jww"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ERROR_ID_123457=207"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ERROR_TOTAL=123458"), std::string::npos) << ini;
    command_.SaveExplorerBatchState(1);
    EXPECT_NE(Ini().find("ERROR_TOTAL=0"), std::string::npos);
}

TEST_F(ExplorerBatch, ReportsTheStoredErrorsAndPassesOverAStoppedBatch) {
    Write("ERROR_TOTAL", "3");
    Write("FILE_PATH_0", "C:\\a\\x.jww");
    Write("ERROR_ID_0", "205");
    Write("FILE_PATH_1", "C:\\a\\x.jww");
    Write("ERROR_ID_1", "99");
    Write("FILE_PATH_2", "C:\\a\\y.jww");
    Write("ERROR_ID_2", "400");
    Write("STOP_CONVERT", "1");
    app_->SetCurrentFilePath("C:\\a\\z.jww");
    EXPECT_EQ(command_.LoadExplorerBatchState(0), -1);
    EXPECT_EQ(app_->GetErrorInfoCount(), 1);
    EXPECT_EQ(app_->GetCurrentFilePath(), "C:\\a\\z.jww");
    // The first file of a batch starts it afresh.
    EXPECT_EQ(command_.LoadExplorerBatchState(1), 1);
}

// StartExtrCmd with command 4756 and a data string of paths, as the host calls it. A person
// closes the dialog of the last file once its conversion is done, or once it shows the error list.
class ImportPaths : public testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock();
        previousDriver_ = Win32SetUserDriver(&driver_);
        Win32SetDriveRoot('S', jwtestSamples().c_str());
        host_->Command().commandId = 4756;
    }
    void TearDown() override {
        Win32SetUserDriver(previousDriver_);
        Win32SetDriveRoot('S', "/");
        Win32UseRealClock();
    }
    static std::string jwtestSamples() { return (std::filesystem::path(XANDREL_SAMPLES_DIR) / "jww").string(); }
    size_t EntitiesOf(uint64_t drawing) { return host_->Entities().Handles(drawing).size(); }

    hostsim::TestHost host_;
    Win32FunctionDriver driver_{[](HWND dialog) {
        CExtrCmdDLL* app = ConvGetApp();
        const bool listShown = Win32GetText(dialog) == Win32Utf8ToSjis("エラー内容一覧");
        return app != nullptr && (app->IsConversionDone() || listShown) &&
               Win32Click(::GetDlgItem(dialog, IDCANCEL)) != FALSE;
    }};
    Win32UserDriver* previousDriver_ = nullptr;
};

TEST_F(ImportPaths, ConvertsEveryListedDrawingIntoANewHostDrawing) {
    ASSERT_TRUE(std::filesystem::exists(jwtestSamples())) << "samples expected in " << jwtestSamples();
    const int result = ConvStartExtrCmd(host_->Window(), "S:\\blocks\\2blocks.jwwS:\\blocks\\out1_in2.JWW");
    EXPECT_EQ(result, 0);
    const std::vector<uint64_t> drawings = host_->Drawings().Handles();
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_STREQ(host_->Drawings().Find(drawings[0])->settings.titleName, "2blocks");
    EXPECT_STREQ(host_->Drawings().Find(drawings[1])->settings.titleName, "out1_in2");
    EXPECT_GT(EntitiesOf(drawings[0]), 0u);
    EXPECT_GT(EntitiesOf(drawings[1]), 0u);
    EXPECT_EQ(host_->Memory().LiveCount(), 0u);
    EXPECT_TRUE(host_.Trace().Unhandled().empty());
    EXPECT_TRUE(host_.Trace().Diagnostics().empty());  // replacements included
}

TEST_F(ImportPaths, ReportsAMissingFileAndCreatesNoDrawing) {
    ConvStartExtrCmd(host_->Window(), "S:\\absent.jww");
    EXPECT_EQ(host_->Drawings().Count(), 0u);
    const auto& infos = ConvGetModuleApp()->GetProgressInfo().GetErrorControl().GetInfos();
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back()->GetFilePath(), "S:\\absent.jww");
    EXPECT_EQ(infos.back()->GetCodeAt(0), 102u);
}

// The end button of an error list stops its run; the commands the host starts after it convert
// as if no stop had come: an import, an export of that drawing, and an import of what was written.
TEST_F(ImportPaths, AStopEndsWithItsCommandAndTheNextCommandsConvert) {
    TempFolder folder;
    // The first error of the plug-in's life asks how to go on; from then on an error stops the run.
    ConvGetModuleApp()->SetAskOnError(0);
    ConvStartExtrCmd(host_->Window(), "S:\\absent.jww");
    ASSERT_TRUE(ConvGetModuleApp()->IsStopRequested());  // the error list was closed with its end button
    ConvStartExtrCmd(host_->Window(), "S:\\blocks\\2blocks.jww");
    ASSERT_EQ(host_->Drawings().Count(), 1u);
    const size_t entities = EntitiesOf(host_->Drawings().Handles()[0]);
    EXPECT_GT(entities, 0u);
    ConvStartExtrCmd(host_->Window(), "S:\\absent.jww");
    host_->Command().commandId = 4757;
    const CString target = folder.Windows("out.jww");
    ConvStartExtrCmd(host_->Window(), target);
    ASSERT_TRUE(std::filesystem::exists(folder.Path("out.jww")));
    host_->Command().commandId = 4756;
    ConvStartExtrCmd(host_->Window(), "S:\\absent.jww");
    ConvStartExtrCmd(host_->Window(), target);
    ASSERT_EQ(host_->Drawings().Count(), 2u);
    EXPECT_GT(EntitiesOf(host_->Drawings().Handles()[1]), 0u);
}

// Log mode and the several-files and last-file flags end with their command too: after an
// export by path (always in log mode) and a batch of two files, a single import of a missing file
// runs outside log mode, as one file, and lists its error.
TEST_F(ImportPaths, LogModeAndTheBatchFlagsEndWithTheirCommand) {
    TempFolder folder;
    ConvStartExtrCmd(host_->Window(), "S:\\blocks\\2blocks.jww");
    host_->Command().commandId = 4757;
    ConvStartExtrCmd(host_->Window(), folder.Windows("out.jww"));
    ASSERT_TRUE(std::filesystem::exists(folder.Path("out.jww")));
    ASSERT_EQ(ConvGetModuleApp()->IsLogMode(), 1);
    host_->Command().commandId = 4756;
    ConvStartExtrCmd(host_->Window(), "S:\\blocks\\2blocks.jwwS:\\blocks\\3blocks.jww");
    ASSERT_EQ(ConvGetModuleApp()->IsSeveralFiles(), 1);
    EXPECT_EQ(ConvGetModuleApp()->IsLogMode(), 0);
    ConvStartExtrCmd(host_->Window(), "S:\\absent.jww");
    EXPECT_EQ(ConvGetModuleApp()->IsLogMode(), 0);
    EXPECT_EQ(ConvGetModuleApp()->IsSeveralFiles(), 0);
    EXPECT_EQ(ConvGetModuleApp()->IsLastFile(), 1);
}

}  // namespace
