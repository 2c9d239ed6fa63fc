// korvan answering the dialogs a user cannot see: the rule verb changes keys through the sheet's
// controls and prints the section; the import and export without paths take their file names
// from --answer options or an answer script.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_bytes.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "korvan_program.h"
#include "scratch_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kSamples = std::string(XANDREL_SAMPLES_DIR) + "/jww";

std::string TempPath(const std::string& name) { return scratch_files::Path("dialogs", name); }

bool HasLine(const std::string& output, const std::string& line) {
    return output.find("\n" + line + "\n") != std::string::npos || output.rfind(line + "\n", 0) == 0;
}

TEST(KorvanDialogs, RulesExportSetsKeysThroughTheSheetAndPrintsTheSection) {
    const std::string rules = TempPath("rules.ini");
    std::ofstream(rules) << "[JWCADOUT]\r\nOUTPUTINSIDEBLUEFRAME=0\r\nLINEWIDTH_1=18\r\n";
    const std::string before = file_bytes::ReadFile(rules);
    const auto [output, status] = korvan_program::Run(
        "rules export --rules " + rules +
        " --set OUTPUTINSIDEBLUEFRAME=1 --set TARGETLAYEROFMAXOVER=240 --set LINEWIDTH_1=7"
        " --set AUTOCONVERTLINETYPE=0 --set LINETYPE_20=38 --set AUTOCONVERTCOLOR=0 --set COLOR_NO_30=113"
        " --set ARROWANGLE=95");
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(HasLine(output, "[JWCADOUT]")) << output;
    EXPECT_TRUE(HasLine(output, "OUTPUTINSIDEBLUEFRAME=1")) << output;
    EXPECT_TRUE(HasLine(output, "TARGETLAYEROFMAXOVER=240")) << output;
    EXPECT_TRUE(HasLine(output, "LINEWIDTH_1=500")) << output;  // clamped to 5 mm on leaving the box
    EXPECT_TRUE(HasLine(output, "LINETYPE_20=38")) << output;
    EXPECT_TRUE(HasLine(output, "COLOR_NO_30=113")) << output;
    EXPECT_TRUE(HasLine(output, "ARROWANGLE=9000")) << output;
    EXPECT_EQ(file_bytes::ReadFile(rules), before);  // the user's file stays
    fs::remove(rules);
}

// The rules file given is read, never written: the sheet works on a private copy, and the section
// printed is what the sheet saved, so a user keeps it by sending it to a file of their own. It is
// UTF-8, as everything korvan prints; in Shift-JIS again it is read as the same rules, the default
// font name "ＭＳ ゴシック" included.
TEST(KorvanDialogs, RulesLeaveTheFileGivenAndPrintWhatTheSheetSaved) {
    const std::string mine = TempPath("my.ini"), kept = TempPath("new.ini");
    std::ofstream(mine, std::ios::binary) << "[JWCADIN]\r\nJWCAUTOCONVERT=0\r\n[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\n"
                                             "LINEWIDTH_1=18\r\n";
    const std::string before = file_bytes::ReadFile(mine);
    const auto [output, status] =
        korvan_program::Run("rules export --rules " + mine + " --set OUTPUTSUBLINE=0 > " + kept);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(file_bytes::ReadFile(mine), before) << "the rules file given was written";
    const std::string section = file_bytes::ReadFile(kept);
    EXPECT_EQ(section.rfind("[JWCADOUT]\n", 0), 0u) << section;
    EXPECT_TRUE(HasLine(section, "OUTPUTSUBLINE=0")) << section;
    EXPECT_TRUE(HasLine(section, "LINEWIDTH_1=18")) << section;
    EXPECT_TRUE(HasLine(section, "ALTERNATIVEFONT=ＭＳ ゴシック")) << section;
    const std::string sjis = TempPath("sjis.ini");
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t CP932 " + kept + " > " + sjis).c_str()), 0);
    const auto [again, againStatus] = korvan_program::Run("rules export --rules " + sjis);
    EXPECT_EQ(againStatus, 0) << again;
    EXPECT_EQ(again, section);
    fs::remove(mine);
    fs::remove(kept);
    fs::remove(sjis);
}

// The section printed into the rules file it is made from (`> my.ini`, which the shell empties
// before korvan reads it, and `>> my.ini`) is refused in one line on stderr, status 2, as `cat f >
// f` is: the old korvan took the emptied file as the built-in rules in silence and printed their
// section over the user's rules. A file of another name takes the section as before.
TEST(KorvanDialogs, RulesPrintedIntoTheirOwnFileAreRefused) {
    const std::string mine = TempPath("own.ini");
    const std::string errors = TempPath("own.err");
    const std::string rules = "[JWCADOUT]\r\nOUTPUTSUBLINE=1\r\nLINEWIDTH_1=18\r\n";
    // korvan's output to the file given, its errors to a file of their own.
    const auto run = [&](const std::string& arguments, const std::string& redirect, const std::string& out) {
        const int status =
            std::system((XANDREL_BIN_DIR "/korvan " + arguments + redirect + out + " 2>" + errors).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const struct {
        const char* redirect;
        std::string left;  // what the rules file holds afterwards
    } cases[] = {
        {" > ", ""},  // emptied by the shell before korvan runs
        {" >> ", rules},
    };
    for (const auto& c : cases) {
        std::ofstream(mine, std::ios::binary) << rules;
        EXPECT_EQ(run("rules export --rules " + mine + " --set OUTPUTSUBLINE=0", c.redirect, mine), 2) << c.redirect;
        EXPECT_EQ(file_bytes::ReadFile(errors),
                  "korvan: the output is the input: the standard output is the rules file " + mine +
                      " itself; write it elsewhere\n")
            << c.redirect;
        EXPECT_EQ(file_bytes::ReadFile(mine), c.left) << c.redirect;
    }
    const std::string other = TempPath("other.ini");
    std::ofstream(mine, std::ios::binary) << rules;
    EXPECT_EQ(run("rules export --rules " + mine, " > ", other), 0) << file_bytes::ReadFile(errors);
    EXPECT_TRUE(HasLine(file_bytes::ReadFile(other), "LINEWIDTH_1=18"));
    for (const std::string& file : {mine, errors, other}) fs::remove(file);
}

TEST(KorvanDialogs, RulesImportResetAndUnknownKeys) {
    const auto [output, status] =
        korvan_program::Run("rules import --reset jww --set JWWLINEDOTWIDTH_3=7 --set JWCAUTOCONVERT=0");
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(HasLine(output, "JWWLINEDOTWIDTH_3=7")) << output;
    EXPECT_TRUE(HasLine(output, "JWCAUTOCONVERT=0")) << output;
    const auto [bad, badStatus] = korvan_program::Run("rules export --set NOSUCHKEY=1");
    EXPECT_EQ(badStatus, 2);
    EXPECT_NE(bad.find("NOSUCHKEY"), std::string::npos) << bad;
}

// The import through the open dialog prints what the import of the file given as an argument
// prints, the file named as the user typed it (with the extension the dialog adds): a path as a
// path, a name in the current folder as that name.
TEST(KorvanDialogs, ImportAndExportWithoutPathsTakeTheirAnswers) {
    const std::string store = TempPath("store.json");
    const std::string script = TempPath("answers.txt");
    const std::string sample = std::string(kSamples) + "/Test1.jww";
    std::ofstream(script) << "# the open dialog\nname=" << sample << "\n";
    const auto [imported, importStatus] = korvan_program::Run("import --answers " + script + " --save " + store);
    EXPECT_EQ(importStatus, 0) << imported;
    const auto [given, givenStatus] = korvan_program::Run("import " + sample + " --save " + store);
    EXPECT_EQ(givenStatus, 0) << given;
    EXPECT_EQ(imported, given);
    EXPECT_EQ(imported.rfind(sample + ":\n  drawing ", 0), 0u) << imported;
    const std::string inSamples = "cd " + std::string(kSamples) + " && ";
    const auto [typed, typedStatus] = korvan_program::Run("import --answer name=Test5", inSamples);
    const auto [named, namedStatus] = korvan_program::Run("import Test5.jww", inSamples);
    EXPECT_EQ(typedStatus, namedStatus) << typed;
    EXPECT_EQ(typed, named);
    EXPECT_EQ(typed.rfind("Test5.jww:\n  drawing ", 0), 0u) << typed;
    const std::string target = TempPath("out.jww");
    const auto [exported, exportStatus] =
        korvan_program::Run("export --load " + store + " --answer range=on --answer range=off --answer name=" + target);
    EXPECT_EQ(exportStatus, 0) << exported;
    EXPECT_TRUE(fs::exists(target)) << exported;
    const auto [cancelled, cancelStatus] = korvan_program::Run("import --answer cancel");
    EXPECT_EQ(cancelStatus, 0) << cancelled;
    EXPECT_EQ(cancelled, "nothing imported, the import was cancelled\n");
    fs::remove(store);
    fs::remove(script);
    fs::remove(target);
}

// The save dialog's range button and the user's picks from the input script: the file written
// holds only what lies in the picked rectangle; a cancelled pick writes nothing.
TEST(KorvanDialogs, ExportWithoutAPathWritesTheRangeTheUserPicks) {
    const std::string store = TempPath("range.json");
    {
        hostsim::TestHost host;
        HostDrawingSettings settings{};
        std::strcpy(settings.drawingName, "range");
        settings.drawingWidth = 420;
        settings.drawingHeight = 297;
        settings.paperWidth = 420;
        settings.paperHeight = 297;
        settings.paperSize = 3;
        settings.scale = 1;
        ASSERT_NE(HostOpenDrawingWindow(&settings), 0u);
        HostAddLine({0, 0}, {10, 10});
        HostAddLine({2, 8}, {8, 2});
        HostAddLine({300, 0}, {310, 0});
        HostAddCircle({-100, -100}, 5);
        std::ofstream(store) << hostsim::StoreJsonText(host.Host());
    }
    // A first try given up with the restart command, then the corners in the reverse order.
    const std::string picks = TempPath("picks.txt");
    const std::string target = TempPath("picked.jww");
    std::ofstream(picks) << "point 500 500\nrestart\npoint 12 -1\npoint -1 12\n";
    const auto [exported, status] = korvan_program::Run("export --load " + store + " --input " + picks +
                                                        " --answer range=on --answer name=" + target);
    EXPECT_EQ(status, 0) << exported;
    EXPECT_EQ(exported.rfind(target + ": written, ", 0), 0u) << exported;
    // The lines korvan draws solid come back solid: no line type is replaced (217).
    const auto [read, readStatus] = korvan_program::Run("import " + target);
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_FALSE(HasLine(read, "    217 変換できない線種を未定義線種で置き換えました。")) << read;
    EXPECT_TRUE(HasLine(read, "  entities: 2 (2 line)")) << read;
    fs::remove(target);

    std::ofstream(picks) << "point 1 1\ncancel\n";
    const auto [cancelled, cancelStatus] = korvan_program::Run("export --load " + store + " --input " + picks +
                                                               " --answer range=on --answer name=" + target);
    EXPECT_EQ(cancelStatus, 0) << cancelled;
    EXPECT_EQ(cancelled, target + ": not written, the export was cancelled\n");
    EXPECT_FALSE(fs::exists(target)) << cancelled;
    fs::remove(picks);
    fs::remove(store);
}

}  // namespace
