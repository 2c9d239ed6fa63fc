// The causes the agent gives for a setting it cannot store or read: a program folder on a medium
// mounted read-only (the run in a user and mount namespace of its own, `unshare -rm`, its folder a
// tmpfs remounted read-only; skipped where none can be made) and a settings file another process
// holds a write lease on.
#include "updater/agent_test_support.h"

#include "updater/check_update.h"
#include "updater/jis_notice.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>

namespace agenttest {
namespace {

std::string SystemText(DWORD error) { return Win32SjisToUtf8(AgentErrorText(error).GetString()); }

std::string Windows(const fs::path& file) { return Win32SjisToUtf8(Win32UnmapPath(file.string())); }

// The program's folder on a medium mounted read-only: the install is copied into a tmpfs that is
// then remounted read-only, in a user and mount namespace of the run's own, its temporary and data
// folders on a tmpfs of their own there. A manual check that finds nothing ("2", the dialog
// answered so that `Check=5` becomes 1) and the visit of the machine-parts page ("1", the host
// running) cannot store their setting: each is said as the medium's being write-protected (error
// 19), in its line and in the visit's box, and each run ends with 0, as the check and the page's
// opening did. The old agent said "access denied" (error 5) and ended both runs with 1.
TEST_F(AgentTest, ASettingOnAReadOnlyMediumIsSaidAsWriteProtected) {
    if (std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user may mount a file system in a namespace of its own here (unshare -rm)";
    const fs::path source = root_ / "install";
    CopyProgram(source);
    WriteText(source / "cadsys.ini", "[SYSTEM]\r\nVERSION=8\r\n");
    WriteText(source / "UpdateInfo.ini", "[UpdateInfo]\r\nVersion=3.2\r\n");
    WriteText(source / "sysdata" / "Harbinex.ini",
              "[ProductUpdate]\r\nURL=" + Url("/download/UpdateInfo64.txt") + "\r\nCheck=5\r\n");
    fs::create_directories(source / "sysinfo");
    const fs::path medium = root_ / "medium";
    const fs::path scratch = root_ / "scratch";
    fs::create_directories(medium);
    fs::create_directories(scratch);
    const std::string launcher =
        "unshare -rm sh -c 'mount -t tmpfs tmpfs \"$0\" && cp -a \"$1\"/. \"$0\"/ && mount -o remount,ro \"$0\" && "
        "mount -t tmpfs -o mode=0700 tmpfs \"$2\" && shift 2 && exec env LD_PRELOAD=\"$PRELOADED\" \"$@\"' '" +
        medium.string() + "' '" + source.string() + "' '" + scratch.string() + "'";
    const std::string protectedText = SystemText(ERROR_WRITE_PROTECT);
    const struct {
        const char* what;
        const char* words;
        fs::path file;
        bool box;
    } cases[] = {
        {"Check of a manual check", "2 --answer no", medium / "sysdata" / "Harbinex.ini", false},
        {"the visit", "1", medium / "sysinfo" / "CheckWebUpdate.ini", true},
    };
    for (const auto& c : cases) {
        const std::string preloaded = c.box ? (medium / "libharbinex_host_window.so").string() : "";
        const auto [status, printed] = RunProgram(
            medium / "HarbinexAgent", c.words,
            {"TMPDIR=" + scratch.string(), "XDG_DATA_HOME=" + (scratch / "data").string(), "PRELOADED=" + preloaded},
            launcher);
        const std::string context = std::string(c.what) + "\n" + printed;
        EXPECT_EQ(kExitDone, status) << context;
        EXPECT_NE(std::string::npos, printed.find("HarbinexAgent: " + Windows(c.file) + " は、書き込めない（" +
                                                  protectedText + "）ため、書き込みません。\n"))
            << context;
        EXPECT_EQ(c.box, printed.find("ページを開いた日時を " + Windows(c.file) + " に書き込めませんでした：" +
                                      protectedText + "\n") != std::string::npos)
            << context;
        EXPECT_EQ(std::string::npos, printed.find(SystemText(ERROR_ACCESS_DENIED))) << context;
    }
}

// The settings file under a write lease another open of it holds (as a program that is about to
// change the file takes one): the agent's open for reading, which never waits, is refused, and
// the notice's read of `CheckOnStartup` says so as the file's being in use by another process
// (error 32), with the system's words; its value reads as absent. The old agent said
// "読み取れない（（エラー 31））", a reason without words.
TEST_F(AgentTest, ASettingsFileUnderALeaseIsSaidAsInUse) {
    const fs::path settings = program_ / "sysdata" / "Harbinex.ini";
    WriteText(settings, "[JIS]\r\nCheckOnStartup=0\r\n");
    const int held = open(settings.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_LE(0, held);
    // The break of the lease is told to its holder by a signal, which this test does not take.
    struct SignalIgnored {
        void (*before)(int) = std::signal(SIGIO, SIG_IGN);
        ~SignalIgnored() { std::signal(SIGIO, before); }
    } ignored;
    if (fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
        close(held);
        GTEST_SKIP() << "no lease can be taken on a file here (fcntl F_SETLEASE)";
    }
    static std::mutex saidLock;
    static std::string said;
    said.clear();
    Win32SetDebugOutput([](std::string_view text) {
        std::lock_guard g(saidLock);
        said += text;
    });
    const int result = CState().IsCheckOnStartup();
    Win32SetDebugOutput(nullptr);
    fcntl(held, F_SETLEASE, F_UNLCK);
    close(held);
    EXPECT_EQ(1, result);
    std::lock_guard g(saidLock);
    EXPECT_NE(std::string::npos, said.find("HarbinexAgent: " + Windows(settings) + " は、読み取れない（" +
                                           SystemText(ERROR_SHARING_VIOLATION) + "）ため、使いません。\n"))
        << said;
}

}  // namespace
}  // namespace agenttest
