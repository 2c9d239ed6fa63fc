// Two korvans converting into one folder, one of them interrupted: it removes the temporary file
// its own export was writing and leaves the other's alone, which goes on to write its drawings
// whole. A hang-up (a closed terminal or SSH connection) is an interrupt too, unless korvan was
// started to outlive one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

// korvan convert of the files into the folder, its output and errors thrown away unless named
// (korvan_program::Spawn); its process id.
pid_t SpawnConvert(std::vector<std::string> files, const std::string& out, const char* output = "/dev/null",
                   const char* errors = "/dev/null", const char* launcher = nullptr) {
    files.insert(files.begin(), "convert");
    files.push_back(out);
    return korvan_program::Spawn(files, output, errors, launcher);
}

// The export's temporary file ("jww*.tmp") in the folder that the process has open; empty when
// it has none.
std::string OpenTemporary(pid_t process, const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", ignored)) {
        const fs::path file = fs::read_symlink(entry.path(), ignored);
        const std::string name = file.filename().string();
        if (file.parent_path() == folder && name.starts_with("jww") && name.ends_with(".tmp")) return file.string();
    }
    return {};
}

void WaitUntilStopped(pid_t process) {
    for (int wait = 0; wait < 1000; ++wait) {
        // The state follows the command's name in parentheses: "T" for a stopped process.
        const std::string stat = korvan_folder::ReadFile("/proc/" + std::to_string(process) + "/stat");
        const size_t name = stat.rfind(')');
        if (name == std::string::npos || stat.compare(name + 2, 1, "T") == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Stops the process (SIGSTOP) while it writes an export's temporary file in the folder; that file,
// or empty when the process ended first.
std::string StopWhileWriting(pid_t process, const fs::path& folder) {
    for (int wait = 0; wait < 240000; ++wait) {
        if (!OpenTemporary(process, folder).empty()) {
            kill(process, SIGSTOP);
            WaitUntilStopped(process);
            const std::string held = OpenTemporary(process, folder);
            if (!held.empty() && fs::exists(held)) return held;
            kill(process, SIGCONT);
        }
        int status = 0;
        if (waitpid(process, &status, WNOHANG) == process) return {};
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return {};
}

ino_t InodeOf(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::vector<std::string> ExportTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("jww") && name.ends_with(".tmp")) names.push_back(entry.path().string());
    }
    return names;
}

TEST_F(KorvanFolder, AnInterruptedConvertRemovesOnlyItsOwnTemporaryFiles) {
    const std::string out = Folder("out");
    std::vector<std::string> first, second;
    for (int round = 0; round < 3; ++round) {
        for (const char* sample : {"Test7.jww", "Test6.jww", "Test1.jww"}) {
            first.push_back(Copy(sample, "a/a" + std::to_string(round) + "-" + sample));
            second.push_back(Copy(sample, "b/b" + std::to_string(round) + "-" + sample));
        }
    }
    const pid_t interrupted = SpawnConvert(first, out);
    ASSERT_NE(interrupted, 0);
    const std::string own = StopWhileWriting(interrupted, out);
    ASSERT_FALSE(own.empty()) << "the first convert ended before it wrote a drawing";
    // The other convert begins once the first is under way, and stops while it writes too.
    const pid_t other = SpawnConvert(second, out);
    ASSERT_NE(other, 0);
    const std::string others = StopWhileWriting(other, out);
    ASSERT_FALSE(others.empty()) << "the second convert ended before it wrote a drawing";
    ASSERT_NE(own, others);

    kill(interrupted, SIGINT);
    kill(interrupted, SIGCONT);
    int status = 0;
    ASSERT_EQ(waitpid(interrupted, &status, 0), interrupted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ExportTemporaries(out), std::vector<std::string>{others}) << "its own gone, the other's kept";

    kill(other, SIGCONT);
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other convert wrote every drawing";
    EXPECT_TRUE(ExportTemporaries(out).empty());
    std::string written;
    for (const std::string& file : second) {
        const std::string drawing = out + "/" + fs::path(file).filename().string();
        EXPECT_TRUE(fs::exists(drawing)) << drawing;
        written += " '" + drawing + "'";
    }
    const auto [read, readStatus] = korvan_program::Run("import" + written);
    EXPECT_EQ(readStatus, 0) << read;
}

// Whether the process blocks SIGHUP (korvan's watcher has begun to wait for it): bit 0 of the
// mask "SigBlk" in its status.
bool BlocksHangUp(pid_t process) {
    const std::string status = korvan_folder::ReadFile("/proc/" + std::to_string(process) + "/status");
    const size_t at = status.find("SigBlk:\t");
    return at != std::string::npos && (std::stoull(status.substr(at + 8, 16), nullptr, 16) & 1) != 0;
}

// Waits for the process to end: its exit status, or -1 when a signal ended it. One that has not
// ended after two minutes is killed (-2), so a korvan that ignores its end fails the case
// instead of hanging it.
int ExitStatus(pid_t process) {
    int status = 0;
    for (int wait = 0; wait < 120000; ++wait) {
        const pid_t ended = waitpid(process, &status, WNOHANG);
        if (ended == process) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(process, SIGKILL);
    waitpid(process, &status, 0);
    return -2;
}

// Every drawing in the folder, each read back whole by an import; the names of the folder's
// entries that are no drawing of the batch (a temporary file, the probe's folder).
std::vector<std::string> LeftOver(const fs::path& folder, std::string& drawings) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".jww") && !name.starts_with("jww")) {
            drawings += " '" + entry.path().string() + "'";
        } else {
            others.push_back(name);
        }
    }
    return others;
}

class KorvanHangUp : public KorvanFolder {
protected:
    // The batch each trial converts: long enough that a hang-up comes in its middle.
    std::vector<std::string> Batch() {
        std::vector<std::string> files;
        for (int round = 0; round < 3; ++round) {
            for (const char* sample : {"Test7.jww", "Test6.jww", "Test1.jww"}) {
                files.push_back(Copy(sample, "in/図面" + std::to_string(round) + "-" + sample));
            }
        }
        return files;
    }
    // The trial's output folder: no temporary file or probe folder is left in it, and each drawing
    // in it imports without an error.
    void ExpectWrittenWhole(const std::string& out, const std::string& trial) {
        std::string drawings;
        EXPECT_EQ(LeftOver(out, drawings), std::vector<std::string>{}) << trial;
        if (drawings.empty()) return;
        const auto [read, status] = korvan_program::Run("import" + drawings);
        EXPECT_EQ(status, 0) << trial << "\n" << read;
    }
};

// SIGHUP mid-batch, as a closed SSH connection sends it: korvan ends as an interrupt does (status
// 3, what it was writing removed, what it wrote whole), whether the signal comes while an export
// writes its temporary file (each of those trials once left a "jww*.tmp") or at any other moment
// of the batch. A hang-up sent a little later each trial may come after a quick machine has ended
// the batch: that trial has ended as a batch does (status 0, every drawing written whole), which
// it may only where every drawing was written.
TEST_F(KorvanHangUp, AHangUpMidBatchEndsAsAnInterruptAndLeavesNoTemporaryFile) {
    const std::vector<std::string> files = Batch();
    for (int trial = 0; trial < 12; ++trial) {
        const std::string name = "trial " + std::to_string(trial);
        const std::string out = Folder("out" + std::to_string(trial));
        const pid_t korvan = SpawnConvert(files, out);
        ASSERT_NE(korvan, 0);
        if (trial % 2 == 0) {
            // While an export writes: stopped there, hung up, and let go.
            ASSERT_FALSE(StopWhileWriting(korvan, out).empty()) << name << ": the convert ended before it wrote";
            kill(korvan, SIGHUP);
            kill(korvan, SIGCONT);
        } else {
            // At a moment of the batch once korvan has begun it, a little later each trial.
            for (int wait = 0; wait < 20000 && !BlocksHangUp(korvan); ++wait) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25 * trial));
            kill(korvan, SIGHUP);
        }
        const int status = ExitStatus(korvan);
        if (trial % 2 == 1 && status == 0) {
            std::string drawings;
            LeftOver(out, drawings);
            EXPECT_EQ(std::count(drawings.begin(), drawings.end(), '\''), std::ptrdiff_t(2 * files.size()))
                << name << ": the batch ended before the hang-up, every drawing written";
        } else {
            EXPECT_EQ(status, 3) << name;
        }
        ExpectWrittenWhole(out, name);
    }
}

// A closed terminal: korvan runs in a terminal of its own (a pseudo-terminal whose session it
// leads, as a login shell's command does), which is closed while an export writes. The kernel
// hangs it up; korvan ends as an interrupt does, although it can no longer write to it.
TEST_F(KorvanHangUp, AClosedTerminalEndsTheBatchAsAnInterrupt) {
    const std::vector<std::string> files = Batch();
    const std::string out = Folder("out");
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string side = ptsname(terminal);
    std::vector<std::string> words = {XANDREL_BIN_DIR "/korvan", "convert"};
    words.insert(words.end(), files.begin(), files.end());
    words.push_back(out);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t korvan = fork();
    ASSERT_GE(korvan, 0);
    if (korvan == 0) {
        // A session of its own, whose controlling terminal the terminal's other side becomes.
        setsid();
        close(terminal);  // the test's side alone: its close hangs the terminal up
        const int own = open(side.c_str(), O_RDWR);
        if (own < 0) _exit(126);
        dup2(own, 0);
        dup2(own, 1);
        dup2(own, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The terminal shows what korvan prints (read, so it never waits for the screen) until the
    // export writes a temporary file; then it is closed.
    fcntl(terminal, F_SETFL, O_NONBLOCK);
    std::string shown;
    bool writing = false;
    for (int wait = 0; wait < 240000 && !writing; ++wait) {
        char bytes[4096];
        for (ssize_t n; (n = read(terminal, bytes, sizeof bytes)) > 0;) shown.append(bytes, static_cast<size_t>(n));
        writing = !OpenTemporary(korvan, out).empty();
        if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    close(terminal);
    EXPECT_TRUE(writing) << "the convert ended before it wrote a drawing:\n" << shown;
    EXPECT_EQ(ExitStatus(korvan), 3) << shown;
    std::string drawings;
    EXPECT_EQ(LeftOver(out, drawings), std::vector<std::string>{});
    if (!drawings.empty()) {
        const auto [read, status] = korvan_program::Run("import" + drawings);
        EXPECT_EQ(status, 0) << read;
    }
}

// korvan started to outlive a hang-up (nohup, which has it ignore SIGHUP) does: the batch goes on
// to its end and every drawing is written.
TEST_F(KorvanHangUp, UnderNohupAHangUpIsIgnored) {
    const std::vector<std::string> files = Batch();
    const std::string out = Folder("out");
    const pid_t korvan = SpawnConvert(files, out, "/dev/null", "/dev/null", "nohup");
    ASSERT_NE(korvan, 0);
    ASSERT_FALSE(StopWhileWriting(korvan, out).empty()) << "the convert ended before it wrote a drawing";
    kill(korvan, SIGHUP);
    kill(korvan, SIGCONT);
    EXPECT_EQ(ExitStatus(korvan), 0);
    std::string drawings;
    EXPECT_EQ(LeftOver(out, drawings), std::vector<std::string>{});
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::exists(out + "/" + fs::path(file).filename().string())) << file;
    }
}

// An interrupted run whose report could not be written ends with the interrupt's status, 3, and
// says both: the report that failed, once, and the interrupt.
TEST_F(KorvanHangUp, AnInterruptedRunWhoseReportFailedKeepsItsStatus) {
    const std::vector<std::string> files = Batch();
    const std::string out = Folder("out");
    const std::string errors = Path("errors.txt");
    const pid_t korvan = SpawnConvert(files, out, "/dev/full", errors.c_str());
    ASSERT_NE(korvan, 0);
    // Once the first drawing's report failed, while the second is written.
    for (int wait = 0; wait < 240000 && korvan_folder::ReadFile(errors).empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    ASSERT_FALSE(StopWhileWriting(korvan, out).empty()) << "the convert ended before it wrote a second drawing";
    kill(korvan, SIGTERM);
    kill(korvan, SIGCONT);
    EXPECT_EQ(ExitStatus(korvan), 3);
    EXPECT_EQ(korvan_folder::ReadFile(errors),
              "korvan: cannot write the report: no space left on device\n"
              "\nkorvan: interrupted (SIGTERM); finished files are kept\n");
    ExpectWrittenWhole(out, "interrupted");
}

// An interrupt right after an export renamed its drawing into place, before korvan said so: the
// drawing replaced has its line all the same (the watcher says it once the temporary files are
// gone, so that nothing more is renamed into place), and a drawing the run had not come to keeps
// its earlier file and gets no line. A library loaded before korvan (signal_after_rename.cc) sends
// SIGTERM as each rename of a drawing into place returns and holds the renaming thread, so the
// interrupt falls in that gap in every run: the export of a batch, of a named file and of the
// save dialog's file.
TEST_F(KorvanFolder, AnInterruptRightAfterADrawingIsRenamedIntoPlaceSaysItWasWritten) {
    const std::string first = Copy("Test2.jww", "in/図面1.jww");
    const std::string second = Copy("Test3.jww", "in/図面2.jww");
    const auto [imported, importStatus] = korvan_program::Run("import '" + first + "' --save '" + Path("s.json") + "'");
    ASSERT_EQ(importStatus, 0) << imported;
    const std::string out = Folder("out");
    const std::string hook = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_after_rename.so ";
    struct Case {
        std::string arguments;
        std::string shown;  // the drawing renamed into place, as the line names it
    };
    const Case cases[] = {
        {"convert '" + first + "' '" + second + "' '" + out + "'", out + "/図面1.jww"},
        {"export '" + out + "/図面1.jww' --load '" + Path("s.json") + "'", out + "/図面1.jww"},
        {"export --load '" + Path("s.json") + "' --answer 'name=" + out + "/図面1'", out + "/図面1.jww"},
    };
    for (const Case& c : cases) {
        Write("out/図面1.jww", "an earlier output");
        Write("out/図面2.jww", "an earlier output");
        const auto [output, status] = korvan_program::Run(c.arguments, hook);
        EXPECT_EQ(status, 3) << c.arguments << "\n" << output;
        EXPECT_EQ(korvan_folder::ReadFile(out + "/図面1.jww").substr(0, 7), "JwwData") << c.arguments;
        const std::string line =
            c.shown + ": written, " + std::to_string(fs::file_size(out + "/図面1.jww")) + " bytes\n";
        EXPECT_NE(output.find(line), std::string::npos) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(line + "\nkorvan: interrupted (SIGTERM); finished files are kept\n"), std::string::npos)
            << c.arguments << "\n"
            << output;
        EXPECT_EQ(korvan_folder::ReadFile(out + "/図面2.jww"), "an earlier output") << c.arguments;
        EXPECT_EQ(output.find("図面2.jww: written"), std::string::npos) << c.arguments << "\n" << output;
        std::string drawings;
        EXPECT_EQ(LeftOver(out, drawings), std::vector<std::string>{}) << c.arguments;
    }

    // korvan's own outputs alike: the store renamed into place has its line, the picture not yet
    // begun is not written.
    Write("s.json", "an earlier store");
    Write("s.svg", "an earlier picture");
    const auto [output, status] = korvan_program::Run(
        "import '" + first + "' --save '" + Path("s.json") + "' --svg '" + Path("s.svg") + "'", hook);
    EXPECT_EQ(status, 3) << output;
    EXPECT_NE(output.find("store saved: " + Path("s.json") + "\n\nkorvan: interrupted (SIGTERM)"), std::string::npos)
        << output;
    EXPECT_NE(korvan_folder::ReadFile(Path("s.json")), "an earlier store");
    EXPECT_EQ(korvan_folder::ReadFile(Path("s.svg")), "an earlier picture");
}

// An interrupt right after the export made its temporary file, before korvan was told of it: the
// watcher waits until it is told, so the file is removed all the same and the earlier drawing
// stays. A library loaded before korvan (signal_after_temp_file.cc) sends SIGTERM as the open that
// makes the file returns, and holds the file's rename until the watcher ends the run.
TEST_F(KorvanFolder, AnInterruptRightAfterTheExportMadeItsTemporaryFileLeavesNoneOfIt) {
    const std::string drawing = Copy("Test2.jww", "in/図面1.jww");
    const std::string out = Folder("out");
    Write("out/図面1.jww", "an earlier output");
    const std::string hook = "cd '" + out + "' && LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_after_temp_file.so ";
    const auto [output, status] = korvan_program::Run("convert '" + drawing + "' '" + out + "'", hook);
    EXPECT_EQ(status, 3) << output;
    EXPECT_NE(output.find("korvan: interrupted (SIGTERM)"), std::string::npos) << output;
    EXPECT_EQ(korvan_folder::ReadFile(out + "/図面1.jww"), "an earlier output");
    std::string drawings;
    EXPECT_EQ(LeftOver(out, drawings), std::vector<std::string>{}) << output;
}

// An interrupt right after korvan made the temporary file of the store it saves, before anything
// else: the file was made and noted for removal under one lock, so the watcher removes it, and the
// earlier store stays. The same library sends SIGTERM as mkstemp makes the file and lets mkstemp
// return only once the watcher waits for that lock (a korvan that noted the file after its making
// ended with the file left), and holds the rename.
TEST_F(KorvanFolder, AnInterruptRightAfterTheStoresTemporaryFileIsMadeLeavesNoneOfIt) {
    const std::string drawing = Copy("Test2.jww", "in/図面1.jww");
    const std::string saved = Folder("saved");
    Write("saved/s.json", "an earlier store");
    const std::string hook = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_after_temp_file.so ";
    const auto [output, status] =
        korvan_program::Run("import '" + drawing + "' --save '" + saved + "/s.json' --svg '" + saved + "/s.svg'", hook);
    EXPECT_EQ(status, 3) << output;
    EXPECT_NE(output.find("korvan: interrupted (SIGTERM)"), std::string::npos) << output;
    EXPECT_EQ(korvan_folder::ReadFile(saved + "/s.json"), "an earlier store");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(saved)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"s.json"}) << output;
}

// An interrupt as the check of a batch's output names makes its first file in its folder: the
// check makes its files under the lock the watcher takes, so it stops there, and the watcher
// removes its folder whole. A library loaded before korvan (signal_at_probe_file.cc) sends the
// signal and lets the check make its next file only as the watcher is about to remove the emptied
// folder, where a check that went on made its file in the folder and kept it from going.
TEST_F(KorvanFolder, AnInterruptAtTheCheckOfABatchsNamesLeavesNoneOfItsFiles) {
    std::string drawings;
    for (const char* name : {"図面1.jww", "図面2.jww", "図面3.jww"}) {
        drawings += " '" + Copy("Test2.jww", std::string("in/") + name) + "'";
    }
    const std::string out = Folder("out");
    const std::string hook = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_at_probe_file.so ";
    const auto [output, status] = korvan_program::Run("convert" + drawings + " '" + out + "'", hook);
    EXPECT_EQ(status, 3) << output;
    EXPECT_NE(output.find("korvan: interrupted (SIGTERM)"), std::string::npos) << output;
    std::string written;
    EXPECT_EQ(LeftOver(out, written), std::vector<std::string>{}) << output;
    EXPECT_EQ(written, "") << output;
}

// A signal korvan was started ignoring stays ignored (a shell's `trap '' INT` before `exec`, as a
// script that must not be stopped by Ctrl+C starts it), and the others still interrupt. A library
// loaded before korvan (signals_at_start.cc) sends SIGINT and then SIGTERM while korvan starts, so
// every run meets both.
TEST_F(KorvanFolder, AnInterruptKorvanWasStartedIgnoringStaysIgnored) {
    const std::string drawing = Copy("Test2.jww", "in/図面1.jww");
    struct Case {
        const char* ignored;
        int status;
        const char* said;  // the interrupt's line; none when the run goes to its end
    };
    const Case cases[] = {
        {"INT TERM", 0, nullptr},
        {"INT", 3, "korvan: interrupted (SIGTERM)"},
        {"TERM", 3, "korvan: interrupted (SIGINT)"},
    };
    for (const Case& c : cases) {
        const std::string out = Folder(std::string("out ") + c.ignored);
        const std::string shell = std::string("trap '' ") + c.ignored +
                                  "; exec env LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signals_at_start.so ";
        const auto [output, status] = korvan_program::Run("convert '" + drawing + "' '" + out + "'", shell);
        EXPECT_EQ(status, c.status) << c.ignored << "\n" << output;
        if (c.said == nullptr) {
            EXPECT_EQ(output.find("interrupted"), std::string::npos) << c.ignored << "\n" << output;
            EXPECT_NE(output.find(out + "/図面1.jww: written, "), std::string::npos) << c.ignored << "\n" << output;
            EXPECT_EQ(korvan_folder::ReadFile(out + "/図面1.jww").substr(0, 7), "JwwData") << c.ignored;
        } else {
            EXPECT_NE(output.find(c.said), std::string::npos) << c.ignored << "\n" << output;
        }
    }
}

// Interrupts at moments of a batch over earlier outputs that a watch of the output folder picks: as
// the folder reports the k-th drawing renamed into place. Every drawing whose file was replaced
// (a file of another inode than the earlier output's) has its line, and every line names a
// drawing replaced.
TEST_F(KorvanHangUp, EveryDrawingReplacedByAnInterruptedBatchHasItsLine) {
    const std::vector<std::string> files = Batch();
    for (int trial = 0; trial < 4; ++trial) {
        const std::string name = "trial " + std::to_string(trial);
        const std::string out = Folder("out" + std::to_string(trial));
        std::map<std::string, ino_t> earlier;
        for (const std::string& file : files) {
            const std::string output = out + "/" + fs::path(file).filename().string();
            std::ofstream(output) << "an earlier output";
            earlier[output] = InodeOf(output);
        }
        const int events = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(events, 0);
        ASSERT_GE(inotify_add_watch(events, out.c_str(), IN_MOVED_TO), 0);
        const std::string report = Path("report" + std::to_string(trial) + ".txt");
        const pid_t korvan = SpawnConvert(files, out, report.c_str(), "/dev/null");
        ASSERT_NE(korvan, 0);
        for (int renamed = 0; renamed <= trial;) {
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = read(events, buffer, sizeof buffer);
            ASSERT_GT(got, 0);
            for (ssize_t at = 0; at < got;) {
                const auto& event = *reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
                renamed += event.len > 0 && std::string(event.name).ends_with(".jww") ? 1 : 0;
            }
        }
        kill(korvan, SIGTERM);
        close(events);
        EXPECT_EQ(ExitStatus(korvan), 3) << name;
        const std::string said = korvan_folder::ReadFile(report);
        for (const auto& [output, inode] : earlier) {
            const bool replaced = InodeOf(output) != inode;
            EXPECT_EQ(said.find(output + ": written, ") != std::string::npos, replaced)
                << name << ": " << output << "\n"
                << said;
        }
    }
}

// The processor time the process has run so far, in nanoseconds (the first field of its schedstat).
uint64_t RunTime(pid_t process) {
    std::ifstream in("/proc/" + std::to_string(process) + "/schedstat");
    uint64_t nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds;
}

// Whether the process blocks SIGTERM: bit 14 of the mask "SigBlk" in its status.
bool BlocksTermination(pid_t process) {
    const std::string status = korvan_folder::ReadFile("/proc/" + std::to_string(process) + "/status");
    const size_t at = status.find("SigBlk:\t");
    return at != std::string::npos && (std::stoull(status.substr(at + 8, 16), nullptr, 16) & (1u << 14)) != 0;
}

// Interrupts while korvan starts. A signal that comes while its libraries are set up, before its
// main (sent by a static initialiser of a library loaded before korvan, signal_at_start.cc), ends
// it as an interrupt: korvan blocks the signals before any static initialiser runs, and its
// watcher takes the signal once it waits. Then signals at moments spread over korvan's start,
// once its own code runs (the system's loader maps korvan and its libraries before that, and no
// program can take a signal there): each trial sends SIGTERM once korvan has run a little longer
// than in the trial before, by its own processor time (which a busy machine does not move), across
// the static initialisers, main's first steps and the start of the watcher. Every run ends with
// the interrupt's line and status 3, or, where korvan finished its work before the watcher took
// the signal, as a run without one: never by the signal itself.
TEST_F(KorvanFolder, AnInterruptWhileKorvanStartsEndsItAsAnInterrupt) {
    const std::string drawing = Copy("Test1.jww", "in/図面.jww");
    const std::string out = Folder("out");
    const auto [early, earlyStatus] = korvan_program::Run(
        "convert '" + drawing + "' '" + out + "'", "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_signal_at_start.so ");
    EXPECT_EQ(earlyStatus, 3) << early;
    EXPECT_EQ(early, "\nkorvan: interrupted (SIGTERM); finished files are kept\n");

    constexpr uint64_t kStep = 10'000'000;
    int interrupted = 0;
    for (int trial = 0; trial < 12; ++trial) {
        const std::string name = "trial " + std::to_string(trial);
        const std::string errors = Path("errors" + std::to_string(trial) + ".txt");
        const pid_t korvan = korvan_program::Spawn({"convert", drawing, out}, "/dev/null", errors.c_str());
        ASSERT_NE(korvan, 0);
        int status = 0;
        bool ended = false;
        uint64_t from = 0;
        while (!(ended = waitpid(korvan, &status, WNOHANG) == korvan)) {
            from = from != 0 || !BlocksTermination(korvan) ? from : RunTime(korvan);
            if (from != 0 && RunTime(korvan) >= from + trial * kStep) break;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        if (!ended) {
            kill(korvan, SIGTERM);
            ASSERT_EQ(waitpid(korvan, &status, 0), korvan);
        }
        const std::string said = korvan_folder::ReadFile(errors);
        ASSERT_TRUE(WIFEXITED(status)) << name << ": ended by signal " << WTERMSIG(status) << "\n" << said;
        if (WEXITSTATUS(status) == 0) continue;
        EXPECT_EQ(WEXITSTATUS(status), 3) << name << "\n" << said;
        EXPECT_NE(said.find("korvan: interrupted (SIGTERM); finished files are kept\n"), std::string::npos) << name;
        ++interrupted;
    }
    EXPECT_GT(interrupted, 0) << "every run finished before its interrupt";
}

}  // namespace
