// Out of memory as a user meets it: the main job's korvan run under an address-space limit
// (`ulimit -v`) stepped across the band where its work runs out of memory, from where korvan
// starts to where the work succeeds. Every run is one of two: status 0 with every output as
// without a limit, or status 1 with "out of memory" and every output the folder held before byte
// for byte; never an abort, never a drawing without entities passed for a result, never memory
// taken for a damaged file or a full store, nor for a damaged element in the plug-in's CSV error
// log (a drawing that ran out of memory has no line there). The test build's korvan is sanitized, and its
// sanitizer's shadow memory cannot be had under such a limit: the cases run when the test command
// runs them through scripts/run (XANDREL_MAIN_JOB), whose korvan is not, and skip elsewhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "korvan_edit_store.h"
#include "main_job.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A file's bytes, read whole at once (the sweep reads its folder after each of some hundreds of
// runs); empty when there is no such file.
std::string Bytes(const fs::path& path) {
    std::error_code missing;
    const uintmax_t size = fs::file_size(path, missing);
    if (missing) return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// korvan says "korvan: started" on stderr once its own code runs (KORVAN_SAY_STARTED=1): without
// it, the system's loader refused korvan (too little memory to map its libraries: "error while
// loading shared libraries", status 127) or a library's start-up could not even make its
// exception, before any code of korvan's ran. Every run that started is korvan's, an abort too.
constexpr const char* kStarted = "korvan: started\n";

struct LimitedRun {
    bool started = false;
    int status = -1;
    std::string report;  // standard output
    std::string said;    // standard error, without the start line
};

// korvan with `arguments` in `folder` under an address-space limit of `kilobytes` (0: none).
LimitedRun RunUnder(const std::string& folder, const std::string& arguments, long kilobytes) {
    const std::string report = korvan_edit_store::TempPath("main-job-memory", "report.txt");
    const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + " && " : "";
    // The plug-in's error logs go to a folder of the test's own.
    const std::string data = korvan_edit_store::TempPath("main-job-memory", "data");
    const shell_line::Outcome outcome =
        shell_line::Run("cd " + Quoted(folder) + " && " + limit + "XDG_DATA_HOME=" + Quoted(data) +
                        " KORVAN_SAY_STARTED=1 " + MainJobKorvan() + " " + arguments + " >" + Quoted(report));
    LimitedRun run;
    run.status = outcome.status;
    run.report = Bytes(report);
    fs::remove(report);
    run.started = outcome.output.starts_with(kStarted);
    run.said = run.started ? outcome.output.substr(std::string(kStarted).size()) : outcome.output;
    return run;
}

// Every file under a folder, by its path there, with its bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = Bytes(entry.path());
        }
    }
    return files;
}

// The names of two file lists that differ, each with its size on both sides: what a run changed.
std::string Changes(const std::map<std::string, std::string>& expected,
                    const std::map<std::string, std::string>& found) {
    std::string changes;
    for (const auto& [name, bytes] : expected) {
        const auto other = found.find(name);
        if (other == found.end()) {
            changes += "  " + name + ": gone\n";
        } else if (other->second != bytes) {
            changes += "  " + name + ": " + std::to_string(bytes.size()) + " bytes became " +
                       std::to_string(other->second.size()) + "\n";
        }
    }
    for (const auto& [name, bytes] : found) {
        if (!expected.contains(name)) changes += "  " + name + ": new, " + std::to_string(bytes.size()) + " bytes\n";
    }
    return changes;
}

void WriteFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// The files as two runs that did the same make them: a store's drawings hold the time they were
// made ("created", "changed"), which is left out.
std::map<std::string, std::string> Steady(std::map<std::string, std::string> files) {
    for (auto& [name, bytes] : files) {
        if (!name.ends_with(".json")) continue;
        for (const std::string key : {"\"created\": ", "\"changed\": "}) {
            std::string steady;
            size_t kept = 0;
            for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, kept)) {
                steady.append(bytes, kept, at + key.size() - kept).push_back('0');
                kept = std::min(bytes.find_first_not_of("-0123456789", at + key.size()), bytes.size());
            }
            bytes = steady.append(bytes, kept);
        }
    }
    return files;
}

// Brings the folder back to holding `files` and no other file.
void Restore(const fs::path& folder, const std::map<std::string, std::string>& files) {
    const std::map<std::string, std::string> found = FilesIn(folder);
    for (const auto& [name, bytes] : found) {
        if (!files.contains(name)) fs::remove(folder / name);
    }
    for (const auto& [name, bytes] : files) {
        const auto there = found.find(name);
        if (there == found.end() || there->second != bytes) WriteFiles(folder, {{name, bytes}});
    }
}

// `text` without its lines that begin with `start`.
std::string WithoutLinesOf(const std::string& text, const std::string& start) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (text.compare(at, start.size(), start) != 0) kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}

// The plug-in's CSV error logs (JwTransLog under XDG_DATA_HOME), one folder for every run.
fs::path ErrorLogFolder() {
    return fs::path(korvan_edit_store::TempPath("main-job-memory", "data")) / "korvan/JwTransLog";
}

// The lines of the CSV error logs, in UTF-8 (the plug-in writes Shift-JIS), sorted.
std::vector<std::string> ErrorLogLines() {
    std::vector<std::string> lines;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(ErrorLogFolder(), missing)) {
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(Win32SjisToUtf8(line));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The names of the files a report says ran out of memory ("in/表.jww: out of memory", "out/表.jww:
// not written: out of memory"), without their folders.
std::vector<std::string> OutOfMemoryFiles(const std::string& report) {
    std::vector<std::string> names;
    for (size_t at = 0; at < report.size();) {
        const size_t end = std::min(report.find('\n', at), report.size());
        const std::string line = report.substr(at, end - at);
        if (line.ends_with(": out of memory")) {
            const std::string path = line.substr(0, line.find(": "));
            names.push_back(path.substr(path.find_last_of('/') + 1));
        }
        at = end + 1;
    }
    return names;
}

// A folder of the test's own, removed with the object.
struct Desk {
    explicit Desk(const std::string& name) : path(korvan_edit_store::TempPath("main-job-memory", name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Desk() { fs::remove_all(path); }
    fs::path path;
};

// One verb as the user runs it, with the files it writes and what they held before.
struct Scenario {
    const char* what;
    std::string arguments;
    std::map<std::string, std::string> earlier;  // the outputs the folder holds before, by name
    // A batch: a run out of memory still writes the drawings it finished, each whole.
    bool batch = false;
};

// The files of a batch run out of memory: each as it was before, or as the run without a limit
// made it; none that the report says ran out of memory otherwise than as before.
std::string BatchChanges(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& made,
                         const std::map<std::string, std::string>& after, const std::string& report) {
    const std::vector<std::string> failed = OutOfMemoryFiles(report);
    std::string changes;
    for (const auto& [name, bytes] : after) {
        const auto earlier = before.find(name);
        if (earlier != before.end() && earlier->second == bytes) continue;
        const bool ranOut = std::find(failed.begin(), failed.end(), fs::path(name).filename().string()) != failed.end();
        const auto whole = made.find(name);
        if (ranOut || whole == made.end() || whole->second != bytes) changes += "  " + name + "\n";
    }
    return changes;
}

// What a sweep met: its runs, those that said out of memory, the lowest limit under which korvan
// started and the lowest found under which the work succeeds.
struct Band {
    int runs = 0;
    int outOfMemory = 0;
    long started = 0;
    long succeeds = 0;
};

// Steps the limit across the band of `scenario` in `desk`, which holds its inputs.
Band SweepTheBand(const Desk& desk, const Scenario& scenario) {
    const std::map<std::string, std::string> inputs = FilesIn(desk.path);
    WriteFiles(desk.path, scenario.earlier);
    const std::map<std::string, std::string> before = FilesIn(desk.path);
    fs::remove_all(ErrorLogFolder());
    const LimitedRun free = RunUnder(desk.path.string(), scenario.arguments, 0);
    const std::vector<std::string> freeLog = ErrorLogLines();
    EXPECT_EQ(free.status, 0) << scenario.what << "\n" << free.report << free.said;
    const std::map<std::string, std::string> made = FilesIn(desk.path);
    for (const auto& [name, bytes] : scenario.earlier) {
        EXPECT_NE(made.at(name), bytes) << scenario.what << ": the run wrote no new " << name;
    }
    Band band;
    const auto check = [&](long kilobytes) {
        Restore(desk.path, before);
        fs::remove_all(ErrorLogFolder());
        const LimitedRun run = RunUnder(desk.path.string(), scenario.arguments, kilobytes);
        ++band.runs;
        if (!run.started) {
            return run;
        }
        band.started = kilobytes;
        const std::string context =
            std::string(scenario.what) + " under " + std::to_string(kilobytes) + " KB\n" + run.report + run.said;
        // The plug-in's debug output names the exception it caught ("Xandrel: the command stopped:
        // std::bad_alloc"); korvan's own lines say what it means.
        const std::string all = run.report + run.said;
        const std::string korvans = WithoutLinesOf(all, "Xandrel: ");
        EXPECT_EQ(all.find("terminate called"), std::string::npos) << context;
        for (const char* never : {"破損", "store is full", "bad_alloc", "entities: 0\n", "entities: 0 ("}) {
            EXPECT_EQ(korvans.find(never), std::string::npos) << never << "\n" << context;
        }
        // The error log says what the drawings hold: memory is no damaged element (225), and a
        // drawing that ran out of memory has no line at all.
        const std::vector<std::string> log = ErrorLogLines();
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("要素形状が異常です"), std::string::npos) << line << "\n" << context;
            for (const std::string& name : OutOfMemoryFiles(run.report)) {
                EXPECT_EQ(line.find(name + ","), std::string::npos) << line << "\n" << context;
            }
        }
        const std::map<std::string, std::string> after = FilesIn(desk.path);
        if (run.status == 0) {
            EXPECT_EQ(log, freeLog) << context;
            EXPECT_EQ(run.report, free.report) << context;
            EXPECT_EQ(Changes(Steady(made), Steady(after)), "") << context;
        } else {
            EXPECT_EQ(run.status, 1) << context;
            EXPECT_NE(all.find("out of memory"), std::string::npos) << context;
            if (scenario.batch) {
                EXPECT_EQ(BatchChanges(Steady(before), Steady(made), Steady(after), run.report), "") << context;
            } else {
                EXPECT_EQ(Changes(before, after), "") << context;
            }
            ++band.outOfMemory;
        }
        return run;
    };
    // Where the work succeeds: a limit doubled until it does, then halved to the step.
    constexpr long kStep = 256;
    long low = 8 * 1024, high = 64 * 1024;
    while (check(high).status != 0) {
        if (high > 4L * 1024 * 1024) {
            ADD_FAILURE() << scenario.what << ": fails under every limit tried";
            return band;
        }
        low = high;
        high *= 2;
    }
    while (high - low > kStep) {
        const long middle = (low + high) / 2;
        (check(middle).status == 0 ? high : low) = middle;
    }
    band.succeeds = high;
    // From a little above it down to where korvan does not start, every step.
    long limit = high + 4 * kStep;
    while (check(limit).started) {
        limit -= kStep;
        if (limit <= 0) {
            ADD_FAILURE() << scenario.what << ": korvan started under every limit";
            break;
        }
    }
    Restore(desk.path, inputs);
    return band;
}

// An import of two real drawings under Japanese names with a store and a picture, one through
// the open dialog, an export from a store of a few megabytes, a convert into a folder that holds
// an earlier drawing, and a convert of fourteen drawings (where the host's store of entities grows
// in the middle of a drawing): each is stepped across its band, 256 KB at a time.
TEST(MainJob, OutOfMemoryIsSaidAndEveryEarlierOutputStays) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(shell_line::Run(MainJobScript() + " --version").status, 0);  // its build is there and current
    const fs::path samples = fs::path(XANDREL_SAMPLES_DIR) / "jww";
    const Desk desk("机");
    const auto copy = [&](const char* sample, const std::string& name) {
        fs::copy_file(samples / sample, desk.path / name);
        fs::permissions(desk.path / name, fs::perms::owner_write, fs::perm_options::add);
    };
    copy("Test6.jww", "表.jww");
    copy("Test7.jww", "詳細図.jww");
    // The store the export reads: both drawings, some 4 MB, in a folder of its own (the sweep reads
    // the desk after every run).
    const Desk shelf("棚");
    const std::string store = (shelf.path / "full.json").string();
    ASSERT_EQ(RunUnder(desk.path.string(), "import 表.jww 詳細図.jww --save " + Quoted(store), 0).status, 0);
    ASSERT_GT(fs::file_size(store), 2u << 20);
    // The earlier outputs: another drawing's store and picture, and earlier drawings.
    const Desk earlier("前");
    fs::copy_file(samples / "Test1.jww", earlier.path / "Test1.jww");
    ASSERT_EQ(RunUnder(earlier.path.string(), "import Test1.jww --save o.json --svg o.svg", 0).status, 0);
    const std::string json = Bytes(earlier.path / "o.json");
    const std::string svg = Bytes(earlier.path / "o.svg");
    const std::string drawing = Bytes(samples / "Test2.jww");
    // Fourteen drawings, Test1 to Test7 twice: the host needs a new chunk of entities in the middle
    // of a drawing, which the system may refuse.
    fs::create_directories(desk.path / "in");
    for (int n = 1; n <= 14; ++n) {
        copy(("Test" + std::to_string((n - 1) % 7 + 1) + ".jww").c_str(), "in/図面" + std::to_string(10 + n) + ".jww");
    }
    const std::vector<Scenario> scenarios = {
        {"import", "import 表.jww 詳細図.jww --save o.json --svg o.svg", {{"o.json", json}, {"o.svg", svg}}},
        {"export", "export e.jww --load " + Quoted(store), {{"e.jww", drawing}}},
        {"convert", "convert 表.jww out/", {{"out/表.jww", drawing}}},
        {"convert of fourteen drawings", "convert in/*.jww many/", {{"many/図面11.jww", drawing}}, true},
        {"import through the dialog",
         "import --answer name=表.jww --save d.json --svg d.svg",
         {{"d.json", json}, {"d.svg", svg}}},
    };
    for (const Scenario& scenario : scenarios) {
        const Band band = SweepTheBand(desk, scenario);
        EXPECT_GT(band.outOfMemory, 0) << scenario.what << ": no run met the band it is about";
        std::printf("%s: %d runs, korvan starts from %ld KB, the work succeeds from %ld KB, %d said out of memory\n",
                    scenario.what, band.runs, band.started, band.succeeds, band.outOfMemory);
    }
    fs::remove_all(korvan_edit_store::TempPath("main-job-memory", "data"));
}

}  // namespace
