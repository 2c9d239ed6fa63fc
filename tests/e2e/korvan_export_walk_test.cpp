// An export's steps after the walk of its target (the temporary drawing made, recorded, given its
// rights, renamed into place or removed, and what was written judged) all happen in the folder the
// walk reached and on the file's own descriptor: another user's folder exchanged with their link to
// a victim's folder, or a link planted at the target's name, at the export's own steps (a library
// of the test makes each at that step, plant_at_export_steps.cc) reaches nothing of the victim's,
// and korvan says "written" only for its own file under the target's name, with its own size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;
using korvan_folder::ReadFile;

constexpr uid_t kOther = 4701;  // the other user: neither the runner nor a folder's owner

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanExportWalk : public KorvanFolder {
protected:
    // The scene, made by the super-user: S, the super-user's 1777 folder; S/evdir, the other
    // user's real folder, and S/evx, their link to V, the super-user's private folder (0700) that
    // holds a drawing out.jww of 17 bytes; a store to export.
    void SetUp() override {
        KorvanFolder::SetUp();
        store_ = korvan_folder::ImportedStore(Copy("Test2.jww", "in/plan.jww"), Path("in/t2.json"));
        Folder("S/evdir");
        Folder("V");
        ASSERT_EQ(chmod(Path("S").c_str(), 01777), 0);
        ASSERT_EQ(chown(Path("S/evdir").c_str(), kOther, kOther), 0);
        ASSERT_EQ(chmod(Path("V").c_str(), 0700), 0);
        Write("V/out.jww", "victim's drawing\n");
        fs::create_symlink(Path("V"), Path("S/evx"));
        ASSERT_EQ(lchown(Path("S/evx").c_str(), kOther, kOther), 0);
        exchanged_ = fs::canonical(Path("S")).string() + "/evdir";
        with_ = fs::canonical(Path("S")).string() + "/evx";
    }

    // Every file of V with its bytes.
    std::map<std::string, std::string> VictimFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Path("V")))
            files[entry.path().string()] = ReadFile(entry.path());
        return files;
    }

    // The export's temporary drawings left in a folder.
    static std::string TemporariesIn(const std::string& folder) {
        std::string left;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("jww") && name.ends_with(".tmp")) left += name + "\n";
        }
        return left;
    }

    std::string store_, exchanged_, with_;
};

// The other user's folder exchanged with their link to V as the export makes its temporary drawing,
// V then holding a file named as that drawing: the drawing is written whole into the folder the walk
// reached (now at S/evx) and said written with its own size; nothing of V is removed or changed, and
// with SIGTERM at that step korvan removes its own file from that folder, never V's. The old korvan
// recorded the temporary drawing by its path again (which led into V), could not put the drawing in
// place (102) and then removed V's file of that name; it said "written, 17 bytes" for V's own
// untouched drawing.
TEST_F(KorvanExportWalk, AFolderExchangedAsTheTemporaryDrawingIsMadeReachesNothingOfTheVictims) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's folder and link need the super-user's rights";
    const std::string hook = "KORVAN_TEST_EXCHANGED=" + Quoted(exchanged_) +
                             " KORVAN_TEST_EXCHANGED_WITH=" + Quoted(with_) +
                             " KORVAN_TEST_VICTIM=" + Quoted(Path("V")) +
                             " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_plant_at_export_steps.so ";
    const std::string target = Path("S/evdir/out.jww");
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "SIGTERM as the drawing is made" : "no signal");
        if (fs::is_symlink(exchanged_)) {
            ASSERT_EQ(renameat2(AT_FDCWD, exchanged_.c_str(), AT_FDCWD, with_.c_str(), RENAME_EXCHANGE), 0);
        }
        for (const auto& entry : fs::directory_iterator(exchanged_)) fs::remove_all(entry.path());
        for (const auto& [file, bytes] : VictimFiles()) {
            if (!file.ends_with("/out.jww")) fs::remove(file);
        }
        const std::map<std::string, std::string> victim = VictimFiles();
        const std::string signal = interrupted ? "KORVAN_TEST_SIGNAL=" + std::to_string(SIGTERM) + " " : "";
        const auto [output, status] =
            korvan_program::Run("export " + Quoted(target) + " --load " + Quoted(store_), signal + hook);
        // The hook made V's file of the temporary drawing's name: it stays, as everything of V.
        const std::map<std::string, std::string> now = VictimFiles();
        EXPECT_EQ(now.size(), victim.size() + 1) << output;
        for (const auto& [file, bytes] : victim) {
            ASSERT_TRUE(now.contains(file)) << file << "\n" << output;
            EXPECT_EQ(now.at(file), bytes) << file;
        }
        for (const auto& [file, bytes] : now) {
            if (!victim.contains(file)) {
                EXPECT_EQ(bytes, "the victim's file\n") << file;
            }
        }
        ASSERT_TRUE(fs::is_symlink(exchanged_)) << output;
        EXPECT_EQ(TemporariesIn(with_), "") << output;
        if (interrupted) {
            EXPECT_EQ(status, 3) << output;
            continue;
        }
        EXPECT_EQ(status, 0) << output;
        ASSERT_TRUE(fs::is_regular_file(with_ + "/out.jww")) << output;
        EXPECT_NE(output.find(target + ": written, " + std::to_string(fs::file_size(with_ + "/out.jww")) + " bytes\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("written, 17 bytes"), std::string::npos) << output;
    }
}

// A link to the other user's file planted at a missing target's name in S, after the export found
// the name free and before the temporary drawing is given its rights: the drawing is never given
// the other user as its owner, the link is not replaced by it nor followed, and the export says the
// drawing was not written and why. The old export kept the rights of the file the path led to once
// it had found the name missing: the super-user's drawing became the other user's while it was
// written.
TEST_F(KorvanExportWalk, ALinkPlantedAtTheTargetsNameGivesTheDrawingNoOtherOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's file and link need the super-user's rights";
    const std::string theirs = Write("theirs.jww", "their drawing\n");
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0640), 0);
    const std::string target = fs::canonical(Path("S")).string() + "/out.jww";
    const std::string note = Path("note.txt");
    const std::string hook = "KORVAN_TEST_PLANT=" + Quoted(target) + " KORVAN_TEST_PLANT_TO=" + Quoted(theirs) +
                             " KORVAN_TEST_PLANT_OWNER=" + std::to_string(kOther) +
                             " KORVAN_TEST_NOTE=" + Quoted(note) +
                             " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_plant_at_export_steps.so ";
    const auto [output, status] = korvan_program::Run("export " + Quoted(target) + " --load " + Quoted(store_), hook);
    EXPECT_FALSE(fs::exists(note)) << ReadFile(note) << output;
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(target + ": not written: permission denied: " + target + "\n"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_symlink(target)) << output;
    EXPECT_EQ(ReadFile(theirs), "their drawing\n");
    EXPECT_EQ(TemporariesIn(Path("S")), "") << output;
}

// A drawing not written says why: a target whose path is longer than the export takes (1,800
// bytes) is not written with the export's own error (105) in its line and among its errors. The old
// korvan read the error list's path cut at 1,023 bytes, took the error for another file's and said
// "not written: the plug-in wrote nothing" and "errors: 0".
TEST_F(KorvanExportWalk, ADrawingNotWrittenAlwaysSaysItsCause) {
    std::string folder = Path("long");
    while (folder.size() < 1800) folder += "/" + std::string(200, 'd');
    fs::create_directories(folder);
    const std::string target = folder + "/out.jww";
    const auto [output, status] = korvan_program::Run("export " + Quoted(target) + " --load " + Quoted(store_));
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(target + ": not written: "), std::string::npos) << output;
    EXPECT_EQ(output.find("the plug-in wrote nothing"), std::string::npos) << output;
    EXPECT_NE(output.find("  errors: 1\n    105 "), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
