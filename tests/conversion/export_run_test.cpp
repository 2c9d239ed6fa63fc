// The export run against the substitute host: the whole file is written beside the target and
// takes its place only when complete. Every failure leaves the target's bytes as they were and no
// temporary file behind; the host hears the write end with the answer of its beginning.
#include "conversion/export_run.h"
#include "host/host_messages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "conversion/conversion_command.h"
#include "conversion/error_status.h"
#include "conversion/extr_cmd_dll.h"
#include "hostsim/sim_search.h"
#include "hostsim/test_host.h"
#include "temp_folder.h"

namespace {

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

// A fresh application object with the current file path set, a host with a current drawing,
// and drive C: rooted in a folder of the test's own (logs land there too).
class ExportRunTest : public testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock(&kClockStart);
        Win32SetDriveRoot('C', folder_.Path("").c_str());
        app_ = std::make_unique<CExtrCmdDLL>();
        ConvSetApp(app_.get());
        app_->SetMode(1);
        drawing_ = host_->Drawings().Create("drawing");
    }
    void TearDown() override {
        ConvSetApp(ConvGetModuleApp());
        app_.reset();
        Win32SetDriveRoot('C', nullptr);
        Win32UseRealClock();
    }

    int Run(const CString& target) {
        app_->SetCurrentFilePath(target);
        ExportJob job;
        return ConvRunExport(job);
    }
    std::vector<UINT> Codes() {
        std::vector<UINT> codes;
        for (const auto& info : app_->GetProgressInfo().GetErrorControl().GetInfos()) {
            for (int i = 0; i < info->GetCodeCount(); ++i) {
                codes.push_back(info->GetCodeAt(i));
            }
        }
        return codes;
    }
    // Every file name in the test's folder.
    std::set<std::string> Files() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path(""))) {
            if (entry.is_regular_file()) {
                names.insert(std::filesystem::relative(entry.path(), folder_.Path("")).string());
            }
        }
        return names;
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_.Path(name), std::ios::binary) << bytes;
    }
    // The answer of 2097 came back with 2098 on the same drawing.
    void ExpectWriteEndedWithItsBeginning() {
        const auto begins = host_.Trace().Of(kMsgWriteBegins);
        const auto ends = host_.Trace().Of(kMsgWriteEnds);
        ASSERT_EQ(begins.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(static_cast<LRESULT>(ends[0].wparam), begins[0].answer);
        EXPECT_EQ(static_cast<uint64_t>(ends[0].lparam), drawing_);
        EXPECT_TRUE(ends[0].diagnostic.empty()) << ends[0].diagnostic;
    }

    TempFolder folder_;
    hostsim::TestHost host_;
    std::unique_ptr<CExtrCmdDLL> app_;
    uint64_t drawing_ = 0;
};

TEST_F(ExportRunTest, WritesTheWholeFileOverAnExistingTargetAndLeavesNoTemporaryFile) {
    Write("a.jww", std::string(100000, 'x'));  // longer than the new file: nothing of it may stay
    EXPECT_EQ(Run(folder_.Windows("a.jww")), 1);
    const std::string bytes = folder_.Read("a.jww");
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 8), "JwwData.");
    EXPECT_EQ(bytes.substr(8, 4), std::string("\xBC\x02\x00\x00", 4));  // version 700
    EXPECT_EQ(bytes.find('x'), std::string::npos);
    EXPECT_EQ(Files(), (std::set<std::string>{"a.jww"}));
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(app_->IsConversionDone(), 1);
    ExpectWriteEndedWithItsBeginning();
}

TEST_F(ExportRunTest, ATargetPathOf255BytesIsWrittenAnd256GivesTooLong) {
    const CString folder = folder_.Windows("") + "\\";
    const CString fits = folder + CString('n', 255 - folder.GetLength() - 4) + ".jww";
    ASSERT_EQ(fits.GetLength(), 255);
    EXPECT_EQ(Run(fits), 1);
    EXPECT_TRUE(Codes().empty());
    const CString tooLong = folder + CString('m', 256 - folder.GetLength() - 4) + ".jww";
    EXPECT_EQ(Run(tooLong), 0);
    EXPECT_EQ(Codes(), (std::vector<UINT>{105}));
    EXPECT_EQ(Files().size(), 1u);
}

// Each failure: the code reported, and the target (present with its bytes, or absent) unchanged.
struct FailureCase {
    const char* name;
    bool targetExists;
    std::vector<UINT> codes;
};

class ExportRunFailure : public ExportRunTest, public testing::WithParamInterface<FailureCase> {
protected:
    // Makes the failure happen and returns the target path.
    CString Prepare(const std::string& which) {
        if (which == "read-only target") {
            chmod(folder_.Path("a.jww").c_str(), 0444);
        } else if (which == "missing folder") {
            return folder_.Windows("no such folder\\a.jww");
        } else if (which == "stop before writing") {
            app_->SetStopRequested(1);
        } else if (which == "no current drawing") {
            host_->Drawings().Discard(drawing_);
        }
        return folder_.Windows("a.jww");
    }
};

TEST_P(ExportRunFailure, LeavesTheTargetAsItWasAndNoTemporaryFile) {
    const FailureCase& c = GetParam();
    const std::string before = "the user's drawing, untouched";
    if (c.targetExists) {
        Write("a.jww", before);
    }
    const std::set<std::string> filesBefore = Files();
    const CString target = Prepare(c.name);
    EXPECT_EQ(Run(target), 0);
    EXPECT_EQ(Codes(), c.codes);
    EXPECT_EQ(Files(), filesBefore);
    if (c.targetExists) {
        EXPECT_EQ(folder_.Read("a.jww"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportRunFailure,
                         testing::Values(FailureCase{"read-only target", true, {102}},
                                         FailureCase{"missing folder", false, {102}},
                                         FailureCase{"stop before writing", true, {}},
                                         FailureCase{"stop before writing", false, {}},
                                         FailureCase{"no current drawing", true, {}}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = ch == ' ' || ch == '-' ? '_' : ch;
                             }
                             return name + (info.param.targetExists ? "_existing" : "_new");
                         });

// A write that fails half-way (the file system refuses to let the file grow, as a full disk does):
// a file exception, not an archive one, still ends in 101 with the target as it was.
TEST_F(ExportRunTest, AFullDiskEndsIn101WithTheTargetAsItWasAndTheWriteEndSent) {
    const std::string before(5000, 'o');
    Write("a.jww", before);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 6000;  // the old target fits; the new file (about 30 KB) does not
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = Run(folder_.Windows("a.jww"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Codes(), (std::vector<UINT>{101}));
    EXPECT_EQ(folder_.Read("a.jww"), before);
    EXPECT_EQ(Files(), (std::set<std::string>{"a.jww"}));
    ExpectWriteEndedWithItsBeginning();
}

TEST_F(ExportRunTest, TwoExportsOfTheSameNameNeverShareATemporaryFile) {
    CString first = folder_.Windows("a.jww");
    CString second = first;
    ASSERT_EQ(ConvMakeTempFilePath(first), 1);
    ASSERT_EQ(ConvMakeTempFilePath(second), 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(Files().size(), 2u);  // both made, empty, in the target's folder
    for (const std::string& name : Files()) {
        EXPECT_EQ(folder_.Read(name), "");
    }
    CString empty;
    EXPECT_EQ(ConvMakeTempFilePath(empty), 0);
}

TEST_F(ExportRunTest, TheSameDrawingExportedTwiceUnderTheSameClockGivesTheSameBytes) {
    EXPECT_EQ(Run(folder_.Windows("one.jww")), 1);
    Win32UseManualClock(&kClockStart);
    EXPECT_EQ(Run(folder_.Windows("two.jww")), 1);
    EXPECT_EQ(folder_.Read("one.jww"), folder_.Read("two.jww"));
}

// The command as the host starts it: 4757 with the target path as the command data writes the
// current drawing inside the progress dialog, in log mode, and answers every message it sends.
TEST_F(ExportRunTest, TheExportCommandWithATargetPathWritesTheCurrentDrawing) {
    ConvSetApp(ConvGetModuleApp());
    CExtrCmdDLL& app = *ConvGetModuleApp();
    app.SetStopRequested(0);
    app.SetSkip(0);
    host_->Command().commandId = kCmdJwExport;
    const CString target = folder_.Windows("out.jww");
    EXPECT_EQ(ConvStartExtrCmd(host_->Window(), target), 0);
    EXPECT_EQ(folder_.Read("out.jww").substr(0, 8), "JwwData.");
    EXPECT_EQ(app.IsLogMode(), 1);
    EXPECT_EQ(app.GetExportList(), nullptr);  // freed after the dialog
    for (const hostsim::TraceEntry& e : host_.Trace().Entries()) {
        EXPECT_TRUE(e.handled) << "unhandled message " << e.message;
        EXPECT_TRUE(e.diagnostic.empty()) << e.diagnostic;
    }
    const auto searches = host_.Trace().Of(kMsgSearchBox);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].request[0], 7);  // every entity: the automatic range without the blue frame
    ExpectWriteEndedWithItsBeginning();
    for (const std::string& name : Files()) {
        EXPECT_TRUE(name == "out.jww" || name.rfind("JwTransLog", 0) == 0) << name;
    }
}

}  // namespace
