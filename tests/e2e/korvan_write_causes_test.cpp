// The cause a file korvan could not write is said with: the one the system met, in words a user can
// act on, for a drawing, a store and a picture alike. A read-only file system is no permission
// denied, a folder where a drawing was to go is no file the plug-in could not open, a folder whose
// temporary names are all taken is no system error number, and a file on the way is no missing
// folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanWriteCauses : public KorvanFolder {};

// A drawing aimed at a folder in a convert into a folder (out/Test2.jww is a folder), an export
// whose every temporary name is taken in its target's folder (made certain by a library of the
// test, take_temporary_names.cc) and a store or picture whose folder is a file: each is said in
// its line with its cause, status 1, and nothing is made. The old korvan gave the plug-in's "cannot
// open" (指定したファイルが開けません。), "cannot write .../jwwNNNN.tmp (system error 183)" and "no
// such folder: PLAIN".
TEST_F(KorvanWriteCauses, EachCauseIsSaidInWordsAUserCanActOn) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("t2.json"));
    const std::string out = Folder("out");
    const std::string taken = Folder("out/Test2.jww");
    const std::string full = Folder("full");
    const std::string plain = Write("plain", "a file\n");
    const std::string takeNames = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_take_temporary_names.so ";
    const struct {
        const char* what;
        std::string arguments;
        std::string shell;
        std::string line;
    } cases[] = {
        {"a drawing aimed at a folder", "convert " + Quoted(drawing) + " " + Quoted(out), "",
         taken + ": not written: a folder, not a file: " + taken + "\n"},
        {"every temporary name taken", "export " + Quoted(full + "/e.jww") + " --load " + Quoted(store), takeNames,
         full + "/e.jww: not written: no free temporary name was left in the folder: " + full + "\n"},
        {"a store whose folder is a file", "show " + Quoted(store) + " --save " + Quoted(plain + "/"), "",
         "korvan: cannot write the store " + plain + "/: not a folder: " + plain + "\n"},
        {"a picture on the way through a file", "show " + Quoted(store) + " --svg " + Quoted(plain + "/a/p.svg"), "",
         "korvan: cannot write the drawing " + plain + "/a/p.svg: not a folder: " + plain + "\n"},
    };
    for (const auto& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments, c.shell);
        EXPECT_EQ(status, 1) << c.what << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.what << "\n" << output;
        EXPECT_TRUE(fs::is_empty(taken)) << c.what;
        EXPECT_TRUE(fs::is_empty(full)) << c.what;
        EXPECT_EQ(korvan_folder::ReadFile(plain), "a file\n") << c.what;
    }
}

// Outputs in a read-only file system (a small one of its own, mounted read-only in a namespace of
// the test): a new drawing, a drawing written over, a convert's drawing and a store are each "not
// written: a read-only file system: FOLDER", status 1, and the old drawing stays. The old korvan
// said "permission denied" for the drawings: the platform took the system's read-only file system
// for access denied.
TEST_F(KorvanWriteCauses, AReadOnlyFileSystemIsSaidAsOne) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("t2.json"));
    const std::string ro = Folder("ro");
    if (std::system(("unshare -rm sh -c 'mount -t tmpfs tmpfs " + Quoted(ro) + " && mount -o remount,ro " + Quoted(ro) +
                     "' >/dev/null 2>&1")
                        .c_str()) != 0) {
        GTEST_SKIP() << "this sandbox lets no user mount a small file system";
    }
    // The file system is made with an old drawing in it, then remounted read-only, for each run; the
    // temporary folder is the test's own, whoever the namespace's super-user stands for.
    const std::string mounted = "TMPDIR=" + Quoted(Folder("tmp")) +
                                " unshare -rm sh -c 'mount -t tmpfs tmpfs \"$0\" && echo old > \"$0/old.jww\" && "
                                "mount -o remount,ro \"$0\" && \"$@\"' " +
                                Quoted(ro) + " ";
    const std::string words = ": a read-only file system: " + ro + "\n";
    const struct {
        const char* what;
        std::string arguments;
        std::string line;
    } cases[] = {
        {"a new drawing", "export " + Quoted(ro + "/new.jww") + " --load " + Quoted(store),
         ro + "/new.jww: not written" + words},
        {"a drawing written over", "export " + Quoted(ro + "/old.jww") + " --load " + Quoted(store),
         ro + "/old.jww: not written" + words},
        {"a convert's drawing", "convert " + Quoted(drawing) + " " + Quoted(ro),
         ro + "/Test2.jww: not written" + words},
        {"a store", "show " + Quoted(store) + " --save " + Quoted(ro + "/s.json"),
         "korvan: cannot write the store " + ro + "/s.json" + words},
    };
    for (const auto& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments, mounted);
        EXPECT_EQ(status, 1) << c.what << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.what << "\n" << output;
        EXPECT_EQ(output.find("permission denied"), std::string::npos) << c.what << "\n" << output;
    }
}

}  // namespace
