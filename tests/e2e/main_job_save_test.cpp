// A drawing of some hundred thousand elements through the main job's korvan as a user runs it: its
// store saved and loaded in little more memory than its import takes, a store of a million lines
// saved and loaded under one address-space limit, and a batch whose first drawing leaves too little
// memory for its export, stepped across that band of address-space limits. The test
// build's korvan is sanitized (its memory says nothing of korvan's, and its sanitizer's shadow
// memory cannot be had under an address-space limit): the cases run when the test command runs
// them through scripts/run (XANDREL_MAIN_JOB), whose korvan is not, and skip elsewhere.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "korvan_edit_store.h"
#include "main_job.h"
#include "shell_line.h"
#include "tests/jw/jww_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A folder of the test's own, removed with the object.
struct Desk {
    explicit Desk(const std::string& name) : path(korvan_edit_store::TempPath("main-job-save", name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Desk() { fs::remove_all(path); }
    std::string Write(const std::string& name, const jwtest::Bytes& bytes) const {
        std::ofstream(path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (path / name).string();
    }
    fs::path path;
};

struct KorvanRun {
    int status = -1;
    std::string report;  // standard output
    std::string said;    // standard error
    long peakKilobytes = 0;
};

// korvan with `arguments` in `folder` under an address-space limit of `kilobytes` (0: none), with
// its peak resident memory: the shell that sets the limit becomes korvan (exec), and the system
// counts the process's peak for its parent as it ends. That peak starts at this process's own (the
// spawned child runs in this process's memory until it execs), so a run is measured before this
// process holds much.
KorvanRun RunKorvan(const fs::path& folder, const std::string& arguments, long kilobytes = 0) {
    const std::string report = (folder / ".report").string(), said = (folder / ".said").string();
    const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + " && " : "";
    const std::string line = "cd " + Quoted(folder.string()) + " && " + limit +
                             "XDG_DATA_HOME=" + Quoted((folder / ".data").string()) + " exec " + MainJobKorvan() + " " +
                             arguments + " >" + Quoted(report) + " 2>" + Quoted(said);
    std::vector<std::string> words = {"/bin/sh", "-c", line};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    KorvanRun run;
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << line;
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKilobytes = usage.ru_maxrss;
    }
    run.report = file_bytes::ReadFile(report);
    run.said = file_bytes::ReadFile(said);
    fs::remove(report);
    fs::remove(said);
    return run;
}

// Whether two files hold the same bytes, read a piece at a time: a store of some hundred MB read
// whole would raise this process's peak memory, from which every korvan it starts after counts its
// own (RunKorvan).
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream one(a, std::ios::binary), other(b, std::ios::binary);
    if (!one || !other || fs::file_size(a) != fs::file_size(b)) return false;
    std::vector<char> left(1 << 20), right(1 << 20);
    while (one.read(left.data(), static_cast<std::streamsize>(left.size())) || one.gcount() > 0) {
        const std::streamsize count = one.gcount();
        if (!other.read(right.data(), count) || !std::equal(left.begin(), left.begin() + count, right.begin())) {
            return false;
        }
    }
    return true;
}

// `count` inserts of a block of `lines` lines 10 long, side by side.
jwtest::Bytes Inserts(int count, int lines) {
    jwtest::JwwFixture file;
    file.Count(DWORD(count));
    for (int i = 0; i < count; ++i) file.Insert(1, (i % 500) * 20.0, (i / 500) * 20.0);
    file.Count(1).Definition(1, "block", lines);
    for (int k = 0; k < lines; ++k) file.Line(0, k * 0.01, 10, k * 0.01);
    return file.Get();
}

// 240,000 lines of 120 inserts of a block of 2,000: the store of some 140 MB is written as it is
// made, so the save takes at most the import's memory and 100 MB more again (a store built whole
// in memory before it was written took eight times the import's), and it is read an entity at a
// time, so a load takes no more either, for a show or an export (a store read whole into a tree
// took four times its text, seven times the import). The store loads back the same: shown and
// saved again, it is byte for byte what was saved, and it is exported without an error.
TEST(MainJob, SavingAndLoadingAStoreTakeLittleMoreMemoryThanTheImport) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan's memory is not korvan's; scripts/run's korvan is measured";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);  // its build is there and current
    const Desk desk("peak");
    desk.Write("lines.jww", Inserts(120, 2000));
    const KorvanRun imported = RunKorvan(desk.path, "import lines.jww");
    ASSERT_EQ(imported.status, 0) << imported.report << imported.said;
    ASSERT_NE(imported.report.find("entities: 240120 (120 composite, 240000 line)"), std::string::npos)
        << imported.report;
    const long bound = 2 * imported.peakKilobytes + 100 * 1024;
    const KorvanRun saved = RunKorvan(desk.path, "import lines.jww --save lines.json");
    ASSERT_EQ(saved.status, 0) << saved.report << saved.said;
    EXPECT_GT(fs::file_size(desk.path / "lines.json"), 100u << 20);
    EXPECT_LE(saved.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";

    // Every run is measured before this process reads the stores (RunKorvan).
    const KorvanRun shown = RunKorvan(desk.path, "show lines.json --save again.json");
    const KorvanRun exported = RunKorvan(desk.path, "export lines-again.jww --load lines.json");
    std::printf("peak memory: the import %ld KB, with --save %ld KB, show %ld KB, export --load %ld KB\n",
                imported.peakKilobytes, saved.peakKilobytes, shown.peakKilobytes, exported.peakKilobytes);
    ASSERT_EQ(shown.status, 0) << shown.report << shown.said;
    EXPECT_NE(shown.report.find("entities: 240120 (120 composite, 240000 line)"), std::string::npos) << shown.report;
    EXPECT_LE(shown.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";
    ASSERT_EQ(exported.status, 0) << exported.report << exported.said;
    EXPECT_NE(exported.report.find("  errors: 0\n"), std::string::npos) << exported.report;
    EXPECT_LE(exported.peakKilobytes, bound) << "the import's peak: " << imported.peakKilobytes << " KB";
    EXPECT_TRUE(SameBytes(desk.path / "again.json", desk.path / "lines.json"));
}

// What korvan saves under an address-space limit it loads under that limit: a store of a million
// lines (1,001 inserts of a block of 1,000), some 570 MB, saved under 1 GB, is shown and exported
// under 1 GB (read whole into a tree, its load ran out of memory there).
TEST(MainJob, AStoreOfAMillionLinesSavedUnderALimitLoadsUnderIt) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);  // its build is there and current
    const Desk desk("million");
    desk.Write("m.jww", Inserts(1001, 1000));
    constexpr long kLimit = 1024 * 1024;
    const std::string entities = "entities: 1002001 (1001 composite, 1001000 line)";
    const KorvanRun saved = RunKorvan(desk.path, "import m.jww --save m.json", kLimit);
    ASSERT_EQ(saved.status, 0) << saved.report << saved.said;
    ASSERT_NE(saved.report.find("store saved: m.json"), std::string::npos) << saved.report;
    const KorvanRun shown = RunKorvan(desk.path, "show m.json", kLimit);
    EXPECT_EQ(shown.status, 0) << shown.said;
    EXPECT_NE(shown.report.find(entities), std::string::npos) << shown.report;
    const KorvanRun exported = RunKorvan(desk.path, "export e.jww --load m.json", kLimit);
    EXPECT_EQ(exported.status, 0) << exported.said;
    EXPECT_NE(exported.report.find("e.jww: written, "), std::string::npos) << exported.report;
    std::printf("under %ld KB: the save's peak %ld KB, show %ld KB, export --load %ld KB\n", kLimit,
                saved.peakKilobytes, shown.peakKilobytes, exported.peakKilobytes);
}

// The lowest limit from `low` up to `high` (under which `holds` is true) under which `holds` is true
// of the run, to `step`, found by halving; `high` when none below it is.
long LowestLimit(long low, long high, long step, const std::function<bool(long)>& holds) {
    while (high - low > step) {
        const long middle = (low + high) / 2;
        (holds(middle) ? high : low) = middle;
    }
    return high;
}

// A batch whose first drawing, 50,000 inserts of a one-line block, leaves too little memory for
// its export: between the limit under which its import finishes and the one under which the
// whole batch is written, korvan ended the batch with "korvan: out of memory" after the import's
// report. Stepped across that band and a little beyond, every run gives each file its line (the
// drawing written, or not written and why, or its import out of memory) and converts the next
// drawing; none ends the batch.
TEST(MainJob, ABatchGoesOnWhereADrawingLeavesTooLittleMemoryForItsExport) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);  // its build is there and current
    const Desk desk("band");
    desk.Write("big.jww", Inserts(50000, 1));
    desk.Write("next.jww", Inserts(3, 1));
    fs::create_directories(desk.path / "out");
    const std::string batch = "convert big.jww next.jww out/";
    const auto run = [&](long kilobytes) {
        fs::remove_all(desk.path / "out");
        fs::create_directories(desk.path / "out");
        return RunKorvan(desk.path, batch, kilobytes);
    };
    const KorvanRun free = run(0);
    ASSERT_EQ(free.status, 0) << free.report << free.said;
    // Where the batch is written whole, and where the first drawing's import finishes.
    constexpr long kMegabyte = 1024;
    long whole = 64 * kMegabyte;
    while (run(whole).status != 0) {
        ASSERT_LT(whole, 4096 * kMegabyte) << "the batch fails under every limit tried";
        whole *= 2;
    }
    whole = LowestLimit(whole / 2, whole, kMegabyte, [&](long kilobytes) { return run(kilobytes).status == 0; });
    const long imported = LowestLimit(whole / 2, whole, kMegabyte, [&](long kilobytes) {
        return run(kilobytes).report.find("big.jww:\n") != std::string::npos;
    });
    std::printf("the first import finishes from %ld KB, the batch is written whole from %ld KB\n", imported, whole);
    int ranOut = 0;
    for (long limit = imported - kMegabyte; limit <= whole + kMegabyte; limit += 512) {
        const KorvanRun limited = run(limit);
        const std::string report = "\n" + limited.report;
        const std::string context = "under " + std::to_string(limit) + " KB\n" + limited.report + limited.said;
        EXPECT_TRUE(limited.status == 0 || limited.status == 1) << context;
        EXPECT_EQ(limited.said.find("korvan: out of memory"), std::string::npos) << context;
        const bool big = report.find("\nbig.jww: out of memory\n") != std::string::npos ||
                         report.find("\nout/big.jww: written, ") != std::string::npos ||
                         report.find("\nout/big.jww: not written: out of memory\n") != std::string::npos;
        EXPECT_TRUE(big) << "big.jww has no line " << context;
        EXPECT_NE(report.find("\nout/next.jww: written, "), std::string::npos) << context;
        EXPECT_TRUE(fs::exists(desk.path / "out/next.jww")) << context;
        ranOut += limited.status == 1 ? 1 : 0;
    }
    EXPECT_GT(ranOut, 0) << "no run met the band it is about";
}

}  // namespace
