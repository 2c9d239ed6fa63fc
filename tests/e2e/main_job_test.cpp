// The main job as the README gives it: `scripts/run` builds the system and runs korvan; with no
// arguments it imports the sample drawing Test1.jww, prints what it became and writes
// build/demo/Test1.svg and build/demo/Test1.json; `scripts/run --help` lists the verbs. These
// cases run this build's korvan with the same arguments; the test command runs them once more
// through scripts/run itself (XANDREL_MAIN_JOB names it), so the program a user runs, from the
// main job's own build, is held to the same texts as the tested one.
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

std::string MainJobScript() {
    const char* script = std::getenv("XANDREL_MAIN_JOB");
    return script != nullptr ? script : "";
}

// The main job with `arguments`: scripts/run when the test command names it, else korvan; run in
// `folder` when one is given, as a user who stands there.
shell_line::Outcome MainJob(const std::string& arguments, const std::string& folder = "") {
    const std::string script = MainJobScript();
    return shell_line::Run((folder.empty() ? "" : "cd '" + folder + "' && ") +
                           (script.empty() ? std::string(XANDREL_BIN_DIR) + "/korvan" : script) + " " + arguments);
}

// A program the main job builds (build/run/bin beside the script's checkout).
std::string MainJobProgram(const std::string& name) {
    return (fs::path(MainJobScript()).parent_path().parent_path() / "build/run/bin" / name).string();
}

// A folder of the test's own, empty, removed with the object.
struct UserFolder {
    explicit UserFolder(const std::string& name) : path(korvan_edit_store::TempPath("main-job", name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~UserFolder() { fs::remove_all(path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            names.push_back(fs::relative(entry.path(), path).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path path;
};

// The demonstration keeps its outputs under build/demo of the checkout wherever the user starts it.
TEST(MainJob, TheDemoPrintsTheSampleAndWritesItsPictureAndStore) {
    const fs::path sample = fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test1.jww";
    ASSERT_TRUE(fs::exists(sample)) << "the sample drawings are expected in " << XANDREL_SAMPLES_DIR;
    const bool script = !MainJobScript().empty();
    const fs::path demo = script ? fs::path(XANDREL_SOURCE_DIR) / "build" / "demo"
                                 : fs::path(korvan_edit_store::TempPath("main-job", "demo"));
    fs::remove_all(demo);
    if (!script) fs::create_directories(demo);
    const fs::path svg = demo / "Test1.svg", json = demo / "Test1.json";
    const UserFolder elsewhere("elsewhere");
    const shell_line::Outcome outcome =
        MainJob(script ? "" : "import " + sample.string() + " --svg " + svg.string() + " --save " + json.string(),
                elsewhere.path.string());
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{}) << "the demonstration wrote where the user stands";
    for (const char* line : {"drawing \"Test1\": paper 594 x 420 (code 18)",
                             "entities: 1686 (4 arc, 1642 line, 4 point, 36 text)\n", "errors: 0\n"}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
    }
    EXPECT_NE(korvan_edit_store::ReadFile(svg.string()).find("<svg"), std::string::npos) << svg;
    EXPECT_NE(korvan_edit_store::ReadFile(json.string()).find("\"korvan-store\""), std::string::npos) << json;
    if (!script) fs::remove_all(demo);
}

TEST(MainJob, HelpListsTheVerbs) {
    const shell_line::Outcome outcome = MainJob("--help");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* verb : {"import", "export", "convert", "show", "rules", "fillet", "offset", "dim"}) {
        EXPECT_NE(outcome.output.find(std::string("\n  ") + verb + " "), std::string::npos) << verb << outcome.output;
    }
}

// The signs of dimension texts come from the host's resource library: an angle of 135 degrees
// and a diameter of 20 with its sign.
TEST(MainJob, DimensionTextsCarryTheirSigns) {
    const std::string store = korvan_edit_store::SavedStore("main-job", "signs.json", [] {
        HostAddLine({0, 0}, {20, 0});
        HostAddLine({0, 0}, {-20, 20});
        HostAddCircle({100, 0}, 10);
    });
    const struct {
        std::string arguments;
        const char* made;
    } cases[] = {
        {"dim angular --pick 15,0 --second -10,10 --at 3.8,9.2", "angular dimension made: 135°\n"},
        {"dim diameter --pick 100,10 --variant 3", "diameter dimension made: φ20\n"},
    };
    for (const auto& c : cases) {
        const shell_line::Outcome outcome = MainJob(c.arguments + " --load " + store);
        EXPECT_EQ(outcome.status, 0) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.made), std::string::npos) << c.arguments << "\n" << outcome.output;
    }
    fs::remove(store);
}

// Standard output is korvan's report alone, as a user keeps it in a file: the main job's build
// says nothing there.
TEST(MainJob, StandardOutputHoldsTheReportAlone) {
    const std::string sample = (fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test1.jww").string();
    const std::string report = korvan_edit_store::TempPath("main-job", "report.txt");
    const shell_line::Outcome outcome = MainJob("import " + sample + " > " + report);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const shell_line::Outcome korvan =
        shell_line::Run(std::string(XANDREL_BIN_DIR) + "/korvan import " + sample + " 2>/dev/null");
    const std::string text = korvan_edit_store::ReadFile(report);
    EXPECT_EQ(text.rfind(sample + ":\n", 0), 0u) << text;
    EXPECT_EQ(text, korvan.output);
    fs::remove(report);
}

// Paths given to the main command mean what they mean where the user stands: a drawing with a
// Japanese name is read there, and its store and picture are written there.
TEST(MainJob, PathsAreTheUsersOwnWhereTheUserStands) {
    const UserFolder drawings("図面の棚");
    fs::copy_file(fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test2.jww", drawings.path / "平面図.jww");
    fs::create_directories(drawings.path / "絵");
    const shell_line::Outcome made =
        MainJob("import 平面図.jww --save 平面図.json --svg 絵/平面図.svg", drawings.path.string());
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output.rfind("平面図.jww:\n", 0), 0u) << made.output;
    EXPECT_EQ(drawings.Names(), (std::vector<std::string>{"平面図.json", "平面図.jww", "絵", "絵/平面図.svg"}));
    EXPECT_NE(korvan_edit_store::ReadFile(drawings.path / "平面図.json").find("\"korvan-store\""), std::string::npos);
}

// An address-space limit of 8 GB, common on shared machines, leaves room for a drawing. The test
// build's korvan is sanitized, and its sanitizer's shadow memory cannot be had under such a limit:
// the case runs when the test command runs it through scripts/run, whose korvan is not.
TEST(MainJob, ADrawingImportsUnderAnAddressSpaceLimit) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    const std::string sample = (fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test1.jww").string();
    const shell_line::Outcome outcome =
        shell_line::Run("ulimit -v 8000000 && " + MainJobScript() + " import " + sample);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    for (const char* line : {"entities: 1686 (4 arc, 1642 line, 4 point, 36 text)\n", "errors: 0\n"}) {
        EXPECT_NE(outcome.output.find(line), std::string::npos) << line << outcome.output;
    }
}

// A shell line run without /proc: in a user and mount namespace of its own, with an empty file
// system over /proc.
shell_line::Outcome WithoutProc(const std::string& line) {
    return shell_line::Run("unshare -rm sh -c 'mount -t tmpfs none /proc && " + line + "'");
}
constexpr char kProcStays[] = "no user may mount a file system over /proc in a namespace of its own (unshare -rm)";

// Without /proc (a mount namespace with an empty file system over it) korvan cannot read what it
// maps: a limit that leaves room is no out of memory there, and one that leaves none still is.
// Where no user may make such a namespace the case skips (tests/README.md).
TEST(MainJob, WithoutProcALimitThatLeavesRoomIsNoOutOfMemory) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    ASSERT_EQ(MainJob("--version").status, 0);  // the main job's build is there and current
    if (WithoutProc("test ! -e /proc/self/statm").status != 0) {
        GTEST_SKIP() << kProcStays;
    }
    const std::string korvan = MainJobProgram("korvan");
    const shell_line::Outcome roomy = WithoutProc("ulimit -v 8000000 && " + korvan + " --version");
    EXPECT_EQ(roomy.status, 0) << roomy.output;
    EXPECT_EQ(roomy.output, "korvan 1.0\n");
    const shell_line::Outcome tight = WithoutProc("ulimit -v 16000 && " + korvan + " --version");
    EXPECT_EQ(tight.status, 1) << tight.output;
    EXPECT_EQ(tight.output, "korvan: out of memory\n");
}

// Without /proc korvan cannot find its own folder, where the libraries it loads lie: every verb says
// so, not that a library is missing, which is there. Only its help and version run. The sanitized
// korvan's leak checker cannot run without /proc: the case runs the main job's korvan, and skips as
// the case above does (tests/README.md).
TEST(MainJob, WithoutProcEveryVerbSaysKorvanCannotFindItsFolder) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot run without /proc; scripts/run's korvan is tried";
    }
    ASSERT_EQ(MainJob("--version").status, 0);  // the main job's build is there and current
    if (WithoutProc("test ! -e /proc/self/exe").status != 0) {
        GTEST_SKIP() << kProcStays;
    }
    const std::string korvan = MainJobProgram("korvan");
    const std::string sample = (fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test1.jww").string();
    for (const std::string& verb :
         {"import " + sample, "convert " + sample + " /tmp", std::string("show store.json")}) {
        const shell_line::Outcome run = WithoutProc(korvan + " " + verb);
        EXPECT_EQ(run.status, 2) << verb << "\n" << run.output;
        EXPECT_EQ(run.output,
                  "korvan: cannot find its own folder without /proc (the libraries it loads lie beside it)\n")
            << verb;
    }
    const shell_line::Outcome help = WithoutProc(korvan + " --help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("convert"), std::string::npos) << help.output;
}

// How a program under an address-space limit a little above what the system's loader needs ended.
enum class StartEnd {
    kLoaderRefused,  // the loader could not map its libraries: nothing of the program ran
    kSilentFault,    // a segmentation fault without a word: the loader's only in its band (InTheLoadersBand)
    kAborted,        // an abort, a signal or "terminate called": anywhere, before main or after
    kRan,            // the program's own ending: its work done, or its out of memory said
};

StartEnd EndOf(const shell_line::Outcome& outcome) {
    // The C library's loader, a few KB above its refusal, may stop in its own set-up of the initial
    // thread's TLS: "out of memory" in its words (status 127), or, a little lower, a segmentation
    // fault of its own that dereferences the allocation it was refused, before any code of the
    // program has run and so without a word. A program's own start-up may fault without a word
    // too: such a fault is the loader's only where the loader says its words just above it.
    if (outcome.status == 127 && outcome.output == "out of memory\n") return StartEnd::kLoaderRefused;
    if (outcome.status == 128 + SIGSEGV && outcome.output.empty()) return StartEnd::kSilentFault;
    if (outcome.status == 134 || outcome.status > 128 || outcome.status < 0 ||
        outcome.output.find("terminate called") != std::string::npos) {
        return StartEnd::kAborted;
    }
    // The loader's own words, status 127; a few KB higher it maps the libraries but not the
    // initial thread's TLS, or not the C library's table of loaded objects.
    for (const char* words :
         {"error while loading shared libraries", "cannot allocate TLS data structures for initial thread",
          "Fatal glibc error: cannot allocate memory for find-object data"}) {
        if (outcome.status == 127 && outcome.output.find(words) != std::string::npos) {
            return StartEnd::kLoaderRefused;
        }
    }
    return StartEnd::kRan;
}

// Whether a segmentation fault without a word under `kilobytes` is the loader's own: the limits
// above it, a page at a time, fault so too until the loader's refusal in its words, within the
// loader's band (128 KB), before the program has run any code of its own (its own ending, or an
// abort). A fault of the program's own start-up lies above every refusal of the loader's.
bool InTheLoadersBand(long kilobytes, const std::function<shell_line::Outcome(long)>& runUnder) {
    constexpr long kPage = 4, kBand = 128;
    for (long limit = kilobytes + kPage; limit <= kilobytes + kBand; limit += kPage) {
        const StartEnd end = EndOf(runUnder(limit));
        if (end != StartEnd::kSilentFault) return end == StartEnd::kLoaderRefused;
    }
    return false;
}

// Steps `runUnder` (a program under a limit in KB) from the loader's refusal up to where its work
// succeeds, at most kStep at a time: the band of the loader's refusal is found by halving first (a
// limit of 4 MB is refused by the loader, one that succeeds is found by doubling), then every step
// from the highest refused limit up to a little above the lowest success is run and handed to
// `check`. An abort anywhere fails, and so does a fault without a word outside the loader's band.
// Returns the runs that said out of memory.
int SweepFromTheLoadersRefusal(const std::function<shell_line::Outcome(long)>& runUnder,
                               const std::function<void(long, const shell_line::Outcome&)>& check) {
    constexpr long kStep = 64;
    std::vector<long> silentFaults;
    const auto ended = [&](long limit, const shell_line::Outcome& run) {
        const StartEnd end = EndOf(run);
        EXPECT_NE(end, StartEnd::kAborted) << limit << " KB\n" << run.output;
        if (end == StartEnd::kSilentFault) silentFaults.push_back(limit);
        return end == StartEnd::kSilentFault ? StartEnd::kLoaderRefused : end;
    };
    long refused = 4 * 1024, succeeds = 32 * 1024;
    const shell_line::Outcome least = runUnder(refused);
    EXPECT_EQ(EndOf(least), StartEnd::kLoaderRefused) << refused << " KB\n" << least.output;
    for (shell_line::Outcome run = runUnder(succeeds); run.status != 0; run = runUnder(succeeds)) {
        ended(succeeds, run);
        if (succeeds > 4L * 1024 * 1024) {
            ADD_FAILURE() << "fails under every limit tried";
            return 0;
        }
        succeeds *= 2;
    }
    // The highest refusal: a limit above which the loader maps the program.
    for (long high = succeeds; high - refused > kStep;) {
        const long middle = (refused + high) / 2;
        (ended(middle, runUnder(middle)) == StartEnd::kLoaderRefused ? refused : high) = middle;
    }
    int outOfMemory = 0;
    long lowestSuccess = 0;
    for (long limit = refused; lowestSuccess == 0 || limit <= lowestSuccess + 4 * kStep; limit += kStep) {
        if (limit > succeeds) {
            ADD_FAILURE() << "no success between the loader's refusal and " << succeeds << " KB";
            break;
        }
        const shell_line::Outcome run = runUnder(limit);
        if (ended(limit, run) != StartEnd::kRan) continue;
        if (run.status == 0 && lowestSuccess == 0) lowestSuccess = limit;
        outOfMemory += run.status != 0;
        check(limit, run);
    }
    for (const long limit : silentFaults) {
        EXPECT_TRUE(InTheLoadersBand(limit, runUnder))
            << limit << " KB: a segmentation fault without a word, not just below the loader's refusal";
    }
    std::printf(
        "the loader refuses up to %ld KB, the work succeeds from %ld KB, %d said out of memory, %zu faulted "
        "in the loader's band\n",
        refused, lowestSuccess, outOfMemory, silentFaults.size());
    return outOfMemory;
}

// Too little memory at start: under an address-space limit a little above what the system's loader
// needs, korvan may get no room for its reserve of memory, its interrupt watcher's thread, the
// libraries beside it or the plug-in. Each is "korvan: out of memory", status 1: never an abort,
// never a library said to be missing, and nothing before main that could fail for want of memory.
// The case steps the limit 64 KB at a time from the loader's refusal (its own words, status 127)
// up to where korvan stands up and finds the plug-in (the demonstration verb, which does no more);
// every run is either the loader's refusal or korvan's own ending (KORVAN_SAY_STARTED=1 makes it
// say "korvan: started" as its first act), and an abort anywhere fails. The test build's korvan is
// sanitized and cannot start under such a limit: the case runs the korvan the main job builds,
// when the test command names it.
TEST(MainJob, TooLittleMemoryAtStartIsOutOfMemory) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized korvan cannot start under an address-space limit; scripts/run's korvan is tried";
    }
    const shell_line::Outcome built = MainJob("--version");  // the main job's build is there and current
    ASSERT_EQ(built.status, 0) << built.output;
    const std::string korvan = MainJobProgram("korvan");
    const std::string report = korvan_edit_store::TempPath("main-job", "demo.txt");
    const std::string started = "korvan: started\n";
    const int outOfMemory = SweepFromTheLoadersRefusal(
        [&](long kilobytes) {  // its standard error; the report goes to a file
            return shell_line::Run("ulimit -v " + std::to_string(kilobytes) + " && KORVAN_SAY_STARTED=1 " + korvan +
                                   " demo >" + report);
        },
        [&](long kilobytes, const shell_line::Outcome& run) {
            if (run.status == 0) {
                const std::string text = korvan_edit_store::ReadFile(report);
                EXPECT_NE(text.find("plug-in Xandrel: found, with its entry point"), std::string::npos)
                    << kilobytes << " KB\n"
                    << text;
                return;
            }
            // Before main (no start line yet) or after it, the same words.
            EXPECT_EQ(run.status, 1) << kilobytes << " KB\n" << run.output;
            EXPECT_EQ(run.output.substr(run.output.starts_with(started) ? started.size() : 0),
                      "korvan: out of memory\n")
                << kilobytes << " KB";
        });
    EXPECT_GT(outOfMemory, 0) << "korvan never failed before it could not start: the case met no limit it is about";
    fs::remove(report);
}

// The same for HarbinexAgent, as its help: the loader's refusal, or its out of memory said
// ("メモリが足りないため、HarbinexAgent を始められませんでした。", status 1), or its help; never an abort.
TEST(MainJob, TooLittleMemoryAtStartOfTheUpdateCheckerIsOutOfMemory) {
    if (MainJobScript().empty()) {
        GTEST_SKIP() << "a sanitized HarbinexAgent cannot start under an address-space limit; scripts/run's is tried";
    }
    ASSERT_EQ(MainJob("--version").status, 0);  // the main job's build is there and current
    const std::string agent = MainJobProgram("HarbinexAgent");
    const int outOfMemory = SweepFromTheLoadersRefusal(
        [&](long kilobytes) {
            return shell_line::Run("ulimit -v " + std::to_string(kilobytes) + " && " + agent + " --help");
        },
        [&](long kilobytes, const shell_line::Outcome& run) {
            if (run.status == 0) {
                EXPECT_NE(run.output.find("HarbinexAgent: the update checker."), std::string::npos)
                    << kilobytes << " KB\n"
                    << run.output;
                return;
            }
            // A system library's start-up may say first that it had no memory (the TLS library's
            // "Error in GnuTLS initialization"): the agent's own line ends the output.
            EXPECT_EQ(run.status, 1) << kilobytes << " KB\n" << run.output;
            EXPECT_TRUE(run.output.ends_with(
                            "\nHarbinexAgent: メモリが足りないため、HarbinexAgent を始められませんでした。\n") ||
                        run.output == "HarbinexAgent: メモリが足りないため、HarbinexAgent を始められませんでした。\n")
                << kilobytes << " KB\n"
                << run.output;
        });
    EXPECT_GT(outOfMemory, 0) << "the agent never failed before it could not start: the case met no limit it is about";
}

}  // namespace
