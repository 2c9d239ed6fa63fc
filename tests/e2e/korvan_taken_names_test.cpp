// What an export writes, as a user meets it: a target that the plug-in would take for another
// drawing of the user's (a name that differs only in case) is refused with one line before
// anything is written, and the export through the save dialog reports its file in the words of the
// export to a named file, a failure with the file's name and its cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class KorvanTakenNames : public KorvanFolder {
protected:
    // korvan in the test's folder, as a user in the folder of the drawings runs it.
    std::pair<std::string, int> Korvan(const std::string& arguments, const std::string& shell = "") {
        return korvan_program::Run(arguments, "cd " + Quoted(folder_) + " && " + shell);
    }
    // The drawing as a store korvan exports from.
    std::string Store(const std::string& sample, const std::string& name) {
        const std::string drawing = Copy(sample, name + ".jww");
        const auto [output, status] = Korvan("import " + Quoted(drawing) + " --save " + name + ".json");
        EXPECT_EQ(status, 0) << output;
        return name + ".json";
    }
};

// The user's other drawing, whose name differs only in case from the output's, stays byte for
// byte: the output is refused for that drawing with one line that names both files, the batch
// goes on with the others, and the status is 1. Every form that names an output is refused alike.
TEST_F(KorvanTakenNames, AnOutputThePlugInTakesForAnotherDrawingIsRefused) {
    const std::string store = Store("Test2.jww", "s");
    Copy("Test2.jww", "plan.jww");
    Copy("Test3.jww", "断面図.jww");
    Copy("Test4.jww", "d2/図面.jww");
    Copy("Test5.jww", "out/Plan.jww");
    Copy("Test6.jww", "d1/Plan.jww");
    Copy("Test7.jww", "out/図面A.jww");
    Copy("Test6.jww", "図面a.jww");
    struct Case {
        std::string arguments;
        std::string refused;  // the one line
        std::string written;  // a drawing of the batch written all the same
    };
    const Case cases[] = {
        {"convert plan.jww 断面図.jww out/",
         "out/plan.jww: not written: the folder holds out/Plan.jww, which the plug-in takes for the same file",
         "out/断面図.jww"},
        {"convert 図面a.jww out/",
         "out/図面a.jww: not written: the folder holds out/図面A.jww, which the plug-in takes for the same file", ""},
        {"export out/plan.jww --load " + store,
         "out/plan.jww: not written: the folder holds out/Plan.jww, which the plug-in takes for the same file", ""},
        {"convert d2/図面.jww d1/PLAN.jww",
         "d1/PLAN.jww: not written: the folder holds d1/Plan.jww, which the plug-in takes for the same file", ""},
        {"export --load ../" + store + " --answer name=plan",
         "plan.jww: not written: the folder holds Plan.jww, which the plug-in takes for the same file", ""},
        {"export --load ../" + store + " --answer name=" + Quoted(Path("out/PLAN.JWW")),
         Path("out/PLAN.JWW") + ": not written: the folder holds " + Path("out/Plan.jww") +
             ", which the plug-in takes for the same file",
         ""},
    };
    for (const Case& c : cases) {
        fs::remove(Path(c.written.empty() ? "none" : c.written));
        const auto before = Files();
        const std::string shell = c.arguments.find("../") != std::string::npos ? "cd out && " : "";
        const auto [output, status] = Korvan(c.arguments, shell);
        EXPECT_EQ(status, 1) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.refused + "\n"), std::string::npos) << c.arguments << "\n" << output;
        const size_t written = output.find(": written, ");
        EXPECT_EQ(written,
                  c.written.empty() ? std::string::npos : output.find(c.written + ": written, ") + c.written.size())
            << c.arguments << "\n"
            << output;
        EXPECT_EQ(output.find(": written, ", written == std::string::npos ? written : written + 1), std::string::npos)
            << c.arguments << "\n"
            << output;
        auto after = Files();
        if (!c.written.empty()) {
            EXPECT_EQ(ReadFile(Path(c.written)).substr(0, 7), "JwwData") << c.arguments;
            after.erase(Path(c.written));
        }
        EXPECT_EQ(after, before) << "every file as it was: " << c.arguments;
    }

    // Where the exact name exists too, it is the file the plug-in writes and the report judges:
    // plan.jww is written and Plan.jww stays.
    Write("out/plan.jww", "the user's older copy");
    const std::string other = ReadFile(Path("out/Plan.jww"));
    const auto [output, status] = Korvan("export out/plan.jww --load " + store);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("out/plan.jww: written, " + std::to_string(fs::file_size(Path("out/plan.jww"))) + " bytes\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(ReadFile(Path("out/plan.jww")).substr(0, 7), "JwwData");
    EXPECT_EQ(ReadFile(Path("out/Plan.jww")), other);
}

// A file another process makes in another spelling of a batch's drawing's name while the batch
// runs (TEST7.JWW for out/Test7.jww, made at korvan's own step by a library loaded into it,
// spelling_at_step.cc) is refused as one there from the start is: made between two drawings (as the
// first is put in place) or while the drawing is written (as the export makes its temporary file),
// the drawing is not written, its line names that file, which stays byte for byte, and the status
// is 1; the drawing before it is written, and nothing else is left in the folder.
TEST_F(KorvanTakenNames, AnotherSpellingMadeWhileTheBatchRunsIsRefusedAsOneMadeBefore) {
    Copy("Test1.jww", "Test1.jww");
    Copy("Test7.jww", "Test7.jww");
    const std::string refused =
        "out/Test7.jww: not written: the folder holds out/TEST7.JWW, which the plug-in takes for the same file\n";
    for (const char* step : {"put:Test1.jww", "made:2"}) {
        fs::remove_all(Path("out"));
        fs::create_directories(Path("out"));
        const std::string hook = "KORVAN_TEST_SPELLING=" + Quoted(Path("out/TEST7.JWW")) +
                                 " KORVAN_TEST_SPELLING_AT=" + step +
                                 " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_spelling_at_step.so ";
        const auto [output, status] = Korvan("convert Test1.jww Test7.jww out/", hook);
        EXPECT_EQ(status, 1) << step << "\n" << output;
        EXPECT_NE(output.find(refused), std::string::npos) << step << "\n" << output;
        EXPECT_NE(output.find("out/Test1.jww: written, "), std::string::npos) << step << "\n" << output;
        EXPECT_EQ(output.find("out/Test7.jww: written"), std::string::npos) << step << "\n" << output;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Path("out"))) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"TEST7.JWW", "Test1.jww"})) << step;
        EXPECT_EQ(ReadFile(Path("out/TEST7.JWW")).substr(0, 64), "another process's drawing") << step;
        EXPECT_EQ(ReadFile(Path("out/Test1.jww")).substr(0, 7), "JwwData") << step;
    }
}

// Names are compared as the plug-in's platform compares them, as Windows' file system does: letters
// that differ only in case are one name wherever they stand, after a Japanese character too (in
// UTF-8 the last byte of "あ", 0x82, once took the "P" after it as a Shift-JIS lead byte takes its
// second byte, so "あplan.jww" was written beside "あPlan.jww" while "図plan.jww" was refused),
// and full-width, Greek and Cyrillic letters among them; the open dialog finds such a name as the
// drawing that is there. Where two entries answer a name, the platform takes neither, and the
// drawing is written under its own name.
TEST_F(KorvanTakenNames, NamesDifferingOnlyInCaseAreOneNameWhereverTheLettersStand) {
    const std::string store = Store("Test2.jww", "s");
    struct Case {
        std::string held;   // the user's drawing in out/
        std::string given;  // the drawing converted into out/, named alike
        // The save dialog's answer too: where the name held is one Shift-JIS cannot hold, it was
        // once refused as a name the user did not type (status 2).
        bool answered = false;
    };
    const Case cases[] = {
        {"あPlan.jww", "あplan.jww"},
        {"図Plan.jww", "図plan.jww"},
        {"あplan.jww", "あPLAN.jww"},
        {"Ｐｌａｎ.jww", "ｐｌａｎ.jww"},
        {"ａ棟平面図.jww", "Ａ棟平面図.jww"},
        {"Σχεδιο.jww", "σχεδιο.jww"},
        {"Чертёж.jww", "чЕРТЁЖ.jww"},
        // A name Shift-JIS cannot hold (the final sigma) held, a name it holds given.
        {"ςplan.jww", "σplan.jww", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = "out" + std::to_string(n++);
        Copy("Test5.jww", out + "/" + c.held);
        Copy("Test3.jww", "in/" + c.given);
        const std::string refused = out + "/" + c.given + ": not written: the folder holds " + out + "/" + c.held +
                                    ", which the plug-in takes for the same file\n";
        std::vector<std::string> runs = {"convert " + Quoted("in/" + c.given) + " " + out + "/",
                                         "export " + Quoted(out + "/" + c.given) + " --load " + store};
        if (c.answered) {
            runs.push_back("export --load " + store + " --answer " + Quoted("name=" + out + "/" + c.given));
        }
        for (const std::string& run : runs) {
            const auto before = Files();
            const auto [output, status] = Korvan(run);
            EXPECT_EQ(status, 1) << run << "\n" << output;
            EXPECT_NE(output.find(refused), std::string::npos) << run << "\n" << output;
            EXPECT_EQ(output.find(": written, "), std::string::npos) << run << "\n" << output;
            EXPECT_EQ(Files(), before) << "every file as it was: " << run;
        }
    }

    // The open dialog finds a drawing by a name that differs only in case, as the save dialog does,
    // and the report names it as the user typed it, as the argument names a file.
    for (const Case& c : {Case{"あPlan.jww", "あplan.jww"}, Case{"Ｐｌａｎ.jww", "ｐｌａｎ.jww"}}) {
        Copy("Test2.jww", "dialog/" + c.held);
        const auto [output, status] = Korvan("import --answer name=" + c.given, "cd dialog && ");
        EXPECT_EQ(status, 0) << c.given << "\n" << output;
        EXPECT_EQ(output.rfind(c.given + ":\n  drawing ", 0), 0u) << c.given << "\n" << output;
    }

    // あQb.jww and あqB.jww both answer あqb.jww: the plug-in takes neither, and the drawing is
    // written as a file of its own beside them, which both keep.
    Copy("Test5.jww", "two/あQb.jww");
    Copy("Test6.jww", "two/あqB.jww");
    Copy("Test3.jww", "in/あqb.jww");
    const auto before = Files();
    const auto [output, status] = Korvan("convert in/あqb.jww two/");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("two/あqb.jww: written, "), std::string::npos) << output;
    EXPECT_EQ(ReadFile(Path("two/あqb.jww")).substr(0, 7), "JwwData");
    auto after = Files();
    after.erase(Path("two/あqb.jww"));
    EXPECT_EQ(after, before) << "the drawings that both answer the name stay as they were";
}

// The export through the save dialog prints what the export to a named file prints: the file
// written with its size, what the rules leave out, the file's errors. Where the file cannot be
// written (the file size limit stands in for a full disk, as the other tests of writing do), the
// line names the file and the cause in the same words, and the plug-in's error is the file's.
TEST_F(KorvanTakenNames, AnExportThroughTheDialogSaysWhatItWrote) {
    // Test4 holds temporary points, which the default rules leave out.
    const std::string store = Store("Test4.jww", "断面図");
    struct Case {
        std::string shell;
        int status;
        std::string line;  // for the file 図面2.jww
    };
    const Case cases[] = {
        {"", 0, "図面2.jww: written, "},
        {"ulimit -f 16 && trap '' XFSZ && ", 1,
         "図面2.jww: not written: file too large: over the file size limit of this process\n"},
    };
    for (const Case& c : cases) {
        fs::remove(Path("図面1.jww"));
        fs::remove(Path("図面2.jww"));
        // The error log of the case's own, so that the file size limit meets the drawing and not a
        // log that earlier runs of the day have grown past it.
        fs::remove_all(Path("data"));
        const std::string shell = "export XDG_DATA_HOME=" + Quoted(Path("data")) + " && " + c.shell;
        const auto [named, namedStatus] = Korvan("export 図面1.jww --load " + store, shell);
        const auto [answered, status] = Korvan("export --load " + store + " --answer name=図面2", shell);
        EXPECT_EQ(namedStatus, c.status) << named;
        EXPECT_EQ(status, c.status) << answered;
        EXPECT_EQ(answered.rfind(c.line, 0), 0u) << answered;
        EXPECT_NE(answered.find(" left out: OUTPUTSUBLINE=0\n"), std::string::npos) << answered;
        EXPECT_EQ(answered, Replaced(named, "図面1.jww", "図面2.jww")) << "the same lines as the named export";
        EXPECT_EQ(answered.find("()"), std::string::npos) << answered;
        EXPECT_EQ(ReadFile(Path("図面2.jww")), ReadFile(Path("図面1.jww"))) << c.shell;
        if (c.status == 0) {
            EXPECT_NE(
                answered.find("図面2.jww: written, " + std::to_string(fs::file_size(Path("図面2.jww"))) + " bytes\n"),
                std::string::npos)
                << answered;
            EXPECT_NE(answered.find("  errors: 0\n"), std::string::npos) << answered;
        } else {
            EXPECT_NE(answered.find("    101 指定したファイルが破損しています。\n"), std::string::npos) << answered;
            EXPECT_FALSE(fs::exists(Path("図面2.jww"))) << answered;
        }
    }

    // A cancel is done as asked: nothing written, status 0, and the line says so.
    const auto [cancelled, status] = Korvan("export --load " + store + " --answer cancel");
    EXPECT_EQ(status, 0) << cancelled;
    EXPECT_EQ(cancelled, "nothing written, the export was cancelled\n");
}

}  // namespace
