// korvan's dialogs answered from the command line as a user scripts them: a file named in a
// dialog answer keeps the rules a file argument keeps, a script that ends while a dialog waits
// stops the command in one line, and every answer korvan cannot give says why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Split {
    std::string out;
    std::string err;
    int status;
};

// korvan's stdout and stderr apart, and its status.
Split RunApart(const std::string& arguments, const std::string& folder) {
    const std::string out = folder + "/.stdout";
    const std::string err = folder + "/.stderr";
    const int status = std::system(
        (std::string(XANDREL_BIN_DIR) + "/korvan " + arguments + " >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
    Split split{korvan_folder::ReadFile(out), korvan_folder::ReadFile(err),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    fs::remove(out);
    fs::remove(err);
    return split;
}

class KorvanDialogAnswers : public KorvanFolder {};

// A file named through the open or save dialog is an input or an output of the run as the same
// file given as an argument is: an output over an input, a folder, a target without a folder end
// the run with one line and status 2 before anything is written.
TEST_F(KorvanDialogAnswers, AFileNamedInADialogKeepsTheRulesOfAFileArgument) {
    const std::string drawing = Copy("Test2.jww", "c2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s1d.json"));
    const std::string script = Write("answers.txt", "name=c2.jww\n");
    // A folder's name with a dot in it: the dialog adds no extension to it, also when a character
    // after the dot ends in the byte of a backslash (ソ 0x83 0x5C).
    const std::string sub = Folder("old.drawings");
    const std::string soft = Folder("v1.ソフト");
    const std::string cd = "cd " + Quoted(folder_) + " && ";
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        // The export's file over the store it exports (a relative name lies in the current folder).
        {"export --load s1d.json --answer name=s1d.json", "the output " + store + " is the input s1d.json itself"},
        // The store or the picture over the drawing the import reads (".jww" added as the dialog
        // adds it), or over the script of answers.
        {"import --answer name=c2.jww --save c2.jww", "the output c2.jww is the input " + drawing + " itself"},
        {"import --answer name=c2 --svg c2.jww", "the output c2.jww is the input " + drawing + " itself"},
        {"import --answers answers.txt --save answers.txt", "the output answers.txt is the input answers.txt itself"},
        {"import --answer name=" + Quoted(sub), "a folder, not a drawing: " + sub},
        {"import --answer name=" + Quoted(soft), "a folder, not a drawing: " + soft},
        {"import --answer name=" + Quoted(store), "not a JWW or JWC drawing (.jww, .jwc): " + store},
        {"export --load s1d.json --answer name=" + Quoted(sub), "a folder, not a drawing file: " + sub},
        {"export --load s1d.json --answer name=" + Quoted(folder_ + "/none/out.jww"),
         "no folder for the target: " + folder_ + "/none/out.jww"},
    };
    const auto before = Files();
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments, cd);
        EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output, "korvan: " + c.says +
                              (c.says.ends_with("itself") ? ", which it would write over; write "
                                                            "it elsewhere\n"
                                                          : "\n"))
            << c.arguments;
        EXPECT_EQ(Files(), before) << c.arguments;
    }
}

// A script that ends while a dialog still waits (a name the open dialog does not find, an OK
// without a name, the rule sheet left open) stops the command: status 3, one line naming the
// command and the window, nothing written.
TEST_F(KorvanDialogAnswers, AScriptThatEndsWhileADialogWaitsStopsTheCommand) {
    const std::string store = korvan_folder::ImportedStore(Copy("Test2.jww", "c2.jww"), Path("s.json"));
    const std::string saved = Path("out.json");
    struct Case {
        std::string arguments;
        int command;
        std::string says;  // besides the window
    };
    const Case cases[] = {
        {"import --answer ok", 4756, ""},
        {"import --answer name=/nonexistent.jww", 4756,
         "(after the message \"ファイルが見つかりません。 C:\\nonexistent.jww\")"},
        {"import --answer rules", 4756, ""},
        {"import --answer rules --answer save", 4756, ""},
        {"export --load " + Quoted(store) + " --answer rules --answer \"reset color\"", 4757, ""},
    };
    for (const Case& c : cases) {
        const std::string run = c.arguments + " --save " + Quoted(saved);
        const auto [output, status] = korvan_program::Run(run);
        EXPECT_EQ(status, 3) << run << "\n" << output;
        EXPECT_EQ(
            output.rfind("korvan: command " + std::to_string(c.command) + " stopped: the message loop of window ", 0),
            0u)
            << run << "\n"
            << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << run << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << run << "\n" << output;
        EXPECT_FALSE(fs::exists(saved)) << run;
    }
}

// name= types the name and presses OK: it confirms the dialog, and an answer after it that no
// dialog takes is reported on stderr; the import is done, what the left-over answer asked for is
// not (status 1). A cancel is done as asked: nothing is made, so nothing is saved, status 0.
TEST_F(KorvanDialogAnswers, AnAnswerNotTakenIsReportedAndACancelIsDoneAsAsked) {
    const std::string drawing = Copy("Test2.jww", "c2.jww");
    const std::string store = Path("s.json");
    const Split confirmed =
        RunApart("import --answer name=" + Quoted(drawing) + " --answer ok --save " + Quoted(store), folder_);
    EXPECT_EQ(confirmed.status, 1) << confirmed.out << confirmed.err;
    EXPECT_EQ(confirmed.err, "korvan: the answer \"ok\" was not taken: no dialog waited for it\n");
    EXPECT_NE(confirmed.out.find("store saved: " + store + "\n"), std::string::npos) << confirmed.out;
    EXPECT_TRUE(fs::exists(store));

    const Split alone = RunApart("import --answer name=" + Quoted(drawing) + " --save " + Quoted(store), folder_);
    EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
    EXPECT_EQ(alone.err, "");

    fs::remove(store);
    for (const std::string& outputs : {std::string(), " --save " + Quoted(store)}) {
        const Split cancelled = RunApart("import --answer cancel" + outputs, folder_);
        EXPECT_EQ(cancelled.status, 0) << outputs << "\n" << cancelled.out << cancelled.err;
        EXPECT_EQ(cancelled.err, "") << outputs;
        EXPECT_EQ(cancelled.out.find(store + ": not written, the dialog was cancelled\n") != std::string::npos,
                  !outputs.empty())
            << cancelled.out;
        EXPECT_FALSE(fs::exists(store));
    }
}

// An answer korvan cannot give is refused before anything runs, in one line that says which
// answer and why: a key the sheet does not have, a value its control does not take, a page the
// sheet does not have, an answer korvan does not know.
TEST_F(KorvanDialogAnswers, ARefusedAnswerSaysWhy) {
    const std::string why = "korvan: cannot answer ";
    struct Case {
        std::string arguments;
        std::string says;
    };
    const Case cases[] = {
        {"import --answer rules --answer \"set NOSUCHKEY=1\"",
         "\"set NOSUCHKEY=1\": the import rule sheet has no key NOSUCHKEY"},
        {"import --answer rules --answer \"set JWWAUTOCONVERT=2\"",
         "\"set JWWAUTOCONVERT=2\": 2 is out of range for JWWAUTOCONVERT, which takes 0 or 1"},
        {"import --answer rules --answer \"set JWWCOLOR_3=256\"",
         "\"set JWWCOLOR_3=256\": 256 is out of range for JWWCOLOR_3, which takes 0 to 255"},
        {"import --answer rules --answer \"reset linetype\"",
         "\"reset linetype\": the import rule sheet has no page linetype (its pages: common, jwc, jww)"},
        {"import --answer rules --answer \"set JWWAUTOCONVERT\"", "\"set JWWAUTOCONVERT\": a setting is KEY=VALUE"},
        {"import --answer press",
         "\"press\": no such answer (name=FILE, ok, cancel, range=on|off, rules, "
         "set KEY=VALUE, reset PAGE, save)"},
        {"rules export --set COLOR_NO_3=9",
         "\"set COLOR_NO_3=9\": 9 is out of range for COLOR_NO_3, which takes 1 to 8 or 101 to 116"},
        {"rules export --set CONVERTXCDFMODE=3",
         "\"set CONVERTXCDFMODE=3\": 3 is out of range for CONVERTXCDFMODE, which takes 0 to 2"},
        {"rules export --set JWWAUTOCONVERT=1",
         "\"set JWWAUTOCONVERT=1\": the export rule sheet has no key JWWAUTOCONVERT"},
    };
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 2) << c.arguments << "\n" << output;
        EXPECT_EQ(output, why + c.says + "\n") << c.arguments;
    }
}

}  // namespace
