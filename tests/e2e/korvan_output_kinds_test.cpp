// Outputs that are not plain files, and folders that move while korvan writes into them. A store,
// a picture or a drawing written through a symbolic link replaces the file the link leads to and
// leaves the link; a device or a pipe takes the store or the picture as it is written (a file put
// in its place would hide the device from everyone after), and the export, which writes a new file
// and renames it over its target, refuses one in a line. A store's temporary file made in a folder
// that is moved away before the store is in place goes from where it lies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "first_writes.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"
#include "win32/winbase.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Every entry below the folder that korvan made as a temporary file (".NAME.korvan-XXXXXX").
std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".korvan-") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// What reads a pipe while korvan writes into it: everything written, until the writer closes it or
// korvan has ended without opening it.
class PipeReader {
public:
    explicit PipeReader(const std::string& pipe) {
        fd_ = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        reader_ = std::thread([this] {
            bool opened = false;
            for (bool open = true; open;) {
                pollfd wanted{fd_, POLLIN, 0};
                poll(&wanted, 1, 50);
                char bytes[65536];
                const ssize_t n = read(fd_, bytes, sizeof bytes);
                if (n > 0) read_.append(bytes, size_t(n));
                opened = opened || n > 0;
                // Read to its end once the writer closed it, or once korvan ended without writing.
                open = !(n == 0 && (opened || ended_));
            }
        });
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { Read(); }
    // Everything written into the pipe, once korvan has ended.
    const std::string& Read() {
        ended_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        return read_;
    }

private:
    int fd_ = -1;
    std::atomic<bool> ended_{false};
    std::string read_;
    std::thread reader_;
};

class KorvanOutputKinds : public KorvanFolder {
protected:
    // A device in the test's folder that takes what is written and keeps nothing (the null
    // device's numbers); where the system lets no device be made here (not root, or a file system
    // without devices), a pipe (FIFO) stands in. Whether it is a device.
    bool MakeDevice(const std::string& path) {
        if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
            const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                close(fd);
                return true;
            }
            fs::remove(path);
        }
        EXPECT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
        return false;
    }
    // The kind and inode of what stands at the path, unfollowed.
    static std::pair<mode_t, ino_t> KindOf(const std::string& path) {
        struct stat st {};
        lstat(path.c_str(), &st);
        return {st.st_mode & S_IFMT, st.st_ino};
    }
};

// A store and a picture saved through links (relative and absolute, a chain of two, one that leads
// to no file yet) replace the file each leads to; the links stay, and no temporary file is left.
// The old korvan renamed its file over each link, and the file behind it kept its old content.
TEST_F(KorvanOutputKinds, AStoreAndAPictureThroughALinkReplaceTheFileItLeadsTo) {
    const std::string drawing = Copy("Test2.jww", "Test2.jww");
    Folder("real");
    Write("real/plan.json", "an earlier store");
    Write("real/plan.svg", "an earlier picture");
    Write("real/chained.json", "an earlier store");
    fs::create_symlink("real/plan.json", Path("cur.json"));
    fs::create_symlink(Path("real/plan.svg"), Path("cur.svg"));
    fs::create_symlink("real/chained.json", Path("second.json"));
    fs::create_symlink("second.json", Path("first.json"));
    fs::create_symlink("real/new.json", Path("new.json"));
    const struct {
        std::string option;
        std::string link;
        std::string file;  // the file the link leads to
        const char* said;
    } cases[] = {
        {"--save", "cur.json", "real/plan.json", "store saved: "},
        {"--svg", "cur.svg", "real/plan.svg", "drawing drawn: "},
        {"--save", "first.json", "real/chained.json", "store saved: "},
        {"--save", "new.json", "real/new.json", "store saved: "},
    };
    for (const auto& c : cases) {
        const fs::path target = fs::read_symlink(Path(c.link));
        const auto [output, status] =
            korvan_program::Run("import " + Quoted(drawing) + " " + c.option + " " + Quoted(Path(c.link)));
        EXPECT_EQ(status, 0) << c.link << "\n" << output;
        EXPECT_NE(output.find(c.said + Path(c.link)), std::string::npos) << c.link << "\n" << output;
        EXPECT_TRUE(fs::is_symlink(Path(c.link)) && fs::read_symlink(Path(c.link)) == target) << "the link stays";
        const std::string written = korvan_folder::ReadFile(Path(c.file));
        EXPECT_NE(written.find(c.option == "--svg" ? "<svg" : "\"korvan-store\""), std::string::npos) << c.link;
    }
    EXPECT_EQ(TemporaryFiles(folder_), std::vector<std::string>{});
}

// A drawing written by a convert or an export through a link (a target file, a drawing of a batch
// into a folder, the save dialog's name, a link to no file yet) replaces the file the link leads
// to, and reads back through the link; a linked picture the export writes beside it under a name
// that is a link to no file yet makes that file. The old korvan handed the plug-in the link,
// which the export replaced with its file.
TEST_F(KorvanOutputKinds, ADrawingAndItsPicturesThroughALinkReplaceTheFileItLeadsTo) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("s.json"));
    Folder("real");
    Folder("out");
    Write("real/plan.jww", "an earlier output");
    Write("real/batch.jww", "an earlier output");
    fs::create_symlink("real/plan.jww", Path("cur.jww"));
    fs::create_symlink("../real/batch.jww", Path("out/Test2.jww"));
    fs::create_symlink("real/new.jww", Path("new.jww"));
    fs::create_symlink(Path("real/dialog.jww"), Path("dialog.jww"));
    const struct {
        std::string arguments;
        std::string link;  // as the line names it
        std::string file;  // the file the link leads to
    } cases[] = {
        {"convert " + Quoted(drawing) + " " + Quoted(Path("cur.jww")), Path("cur.jww"), Path("real/plan.jww")},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("out")), Path("out/Test2.jww"), Path("real/batch.jww")},
        {"export " + Quoted(Path("new.jww")) + " --load " + Quoted(store), Path("new.jww"), Path("real/new.jww")},
        {"export --load " + Quoted(store) + " --answer " + Quoted("name=" + Path("dialog.jww")), Path("dialog.jww"),
         Path("real/dialog.jww")},
    };
    for (const auto& c : cases) {
        const fs::path target = fs::read_symlink(c.link);
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_EQ(status, 0) << c.arguments << "\n" << output;
        EXPECT_TRUE(fs::is_symlink(c.link) && fs::read_symlink(c.link) == target) << c.arguments << ": the link stays";
        EXPECT_EQ(korvan_folder::ReadFile(c.file).substr(0, 7), "JwwData") << c.arguments;
        const std::string line = c.link + ": written, " + std::to_string(fs::file_size(c.file)) + " bytes\n";
        EXPECT_NE(output.find(line), std::string::npos) << c.arguments << "\n" << output;
        const auto [read, readStatus] = korvan_program::Run("import " + Quoted(c.link));
        EXPECT_EQ(readStatus, 0) << c.arguments << "\n" << read;
    }

    // A picture linked beside the drawing (the export's link mode), under the name of a link to
    // no file yet.
    const std::string picture = Path("pictures/plan.bmp");
    fs::create_directories(Path("pictures"));
    jwtest::WriteBytes(picture, jwtest::BitmapFile(4, 4, 1));
    jwtest::JwwFixture file;
    const std::string link = "^@BM" + Win32UnmapPath(picture) + ",40,30";
    file.Count(2).Line(0, 0, 100, 0).Text(link.c_str(), 10, 20).Count(0);
    const std::string placing = Path("in/placing.jww");
    jwtest::WriteBytes(placing, jwtest::Joined(file.Get(), jwtest::ImageSection({})));
    const std::string rules = Write("rules.ini", "[JWCADOUT]\r\nCONVERTXCDFMODE=1\r\nABSOLUTEPATH=0\r\n");
    Folder("linked");
    fs::create_symlink("../real/linked.bmp", Path("linked/placing.bmp"));
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(placing) + " " + Quoted(Path("linked")) + " --rules " + Quoted(rules));
    EXPECT_EQ(status, 0) << output;
    EXPECT_TRUE(fs::is_symlink(Path("linked/placing.bmp")));
    EXPECT_EQ(korvan_folder::ReadFile(Path("real/linked.bmp")).substr(0, 2), "BM") << output;
    const auto [read, readStatus] = korvan_program::Run("import " + Quoted(Path("linked/placing.jww")));
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("1 image"), std::string::npos) << "the picture comes back through the link\n" << read;
    EXPECT_EQ(TemporaryFiles(folder_), std::vector<std::string>{});
}

// A store and a picture saved into a device made in the test's folder go into it, and it stays a
// device (the old korvan put a plain file in its place and said "store saved"); a pipe takes them
// as they are written. A drawing is refused in one line: the export would put a file in its place.
TEST_F(KorvanOutputKinds, ADeviceOrAPipeTakesTheStoreAndThePictureAndIsNoDrawingsTarget) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    Folder("dv");
    const struct {
        const char* option;
        const char* name;
        const char* said;
        const char* begins;  // what the output begins with
    } cases[] = {
        {"--save", "dv/null", "store saved: ", "{"},
        {"--svg", "dv/picture", "drawing drawn: ", "<?xml"},
    };
    for (const auto& c : cases) {
        const std::string device = Path(c.name);
        const bool isDevice = MakeDevice(device);
        const auto kind = KindOf(device);
        std::optional<PipeReader> reader;
        if (!isDevice) reader.emplace(device);
        const auto [output, status] =
            korvan_program::Run("import " + Quoted(drawing) + " " + c.option + " " + Quoted(device));
        EXPECT_EQ(status, 0) << c.name << "\n" << output;
        EXPECT_NE(output.find(c.said + device), std::string::npos) << c.name << "\n" << output;
        EXPECT_EQ(KindOf(device), kind) << c.name << ": still the " << (isDevice ? "device" : "pipe") << " it was";
        if (reader) {
            EXPECT_EQ(reader->Read().substr(0, std::string(c.begins).size()), c.begins) << c.name;
        }
    }
    const std::string device = Path("dv/null");
    const std::string kindWords = S_ISCHR(KindOf(device).first) ? "a character device" : "a pipe (FIFO)";
    const auto [output, status] = korvan_program::Run("convert " + Quoted(drawing) + " " + Quoted(device));
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(device + ": not written: " + kindWords + ", which the export would replace with a file\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(S_ISCHR(KindOf(device).first) || S_ISFIFO(KindOf(device).first));
    EXPECT_EQ(TemporaryFiles(folder_), std::vector<std::string>{});
}

// A folder is no file to write, and a name that ends in a slash names a folder: with S a shared
// folder of the runner's (1777; the super-user's, as the tests run), `show --save` and `--svg` of
// S/ and of S are refused in
// the one line each ("a folder, not a file: S"), status 1, before a byte of any file is written (a
// library of the test notes every first write, first_writes.h), and S stays empty with its mode;
// the export of S/ and the drawings of a missing folder named so are refused alike. The old korvan
// wrote the whole store into a file in S given S's mode (01777: anyone's to read and change), and
// its rename onto "." failed ("device or resource busy"); S without the slash had its store written
// beside it first.
TEST_F(KorvanOutputKinds, AFolderOrANameEndingInASlashIsRefusedBeforeAnyFileIsMade) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("t2.json"));
    const std::string shared = Folder("S");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string log = Path("writes.log");
    const auto store_line = [&](const std::string& named) {
        return "korvan: cannot write the store " + named + ": a folder, not a file: " + shared + "\n";
    };
    const auto picture_line = [&](const std::string& named) {
        return "korvan: cannot write the drawing " + named + ": a folder, not a file: " + shared + "\n";
    };
    const struct {
        std::string arguments;
        int status;
        std::string line;
    } cases[] = {
        {"show " + Quoted(store) + " --save " + Quoted(shared + "/"), 1, store_line(shared + "/")},
        {"show " + Quoted(store) + " --svg " + Quoted(shared + "/"), 1, picture_line(shared + "/")},
        {"show " + Quoted(store) + " --save " + Quoted(shared), 1, store_line(shared)},
        {"show " + Quoted(store) + " --svg " + Quoted(shared), 1, picture_line(shared)},
        {"export " + Quoted(shared + "/") + " --load " + Quoted(store), 2,
         "korvan: a folder, not a drawing file: " + shared + "/\n"},
        {"export " + Quoted(Path("none/")) + " --load " + Quoted(store), 2,
         "korvan: no folder for the target: " + Path("none/") + "\n"},
        {"convert " + Quoted(drawing) + " " + Quoted(Path("none/")), 2,
         "korvan: no folder for the target: " + Path("none/") + "\n"},
    };
    for (const auto& c : cases) {
        fs::remove(log);
        const auto [output, status] = korvan_program::Run(c.arguments, first_writes::Noted(log));
        EXPECT_EQ(status, c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.arguments << "\n" << output;
        for (const first_writes::FirstWrite& write : first_writes::Below(log, folder_)) {
            ADD_FAILURE() << c.arguments << ": " << write.path << " was written, " << std::oct << write.mode;
        }
        EXPECT_TRUE(fs::is_empty(shared)) << c.arguments;
        EXPECT_EQ(fs::status(shared).permissions(), fs::perms(01777)) << c.arguments;
        EXPECT_FALSE(fs::exists(Path("none"))) << c.arguments;
        EXPECT_EQ(TemporaryFiles(folder_), std::vector<std::string>{}) << c.arguments;
    }
}

// The folder of a store or a picture moved away as korvan makes its temporary file there (a
// library of the test moves it, move_folder_at_temp_file.cc): the whole write is made in the folder
// korvan walked to, which it holds, so the file is put in place where that folder now lies, with no
// temporary file left beside it, and nothing is made at the folder's old name. (Before the write
// used one resolution, the rename by path failed, "no such folder".)
TEST_F(KorvanOutputKinds, AFolderMovedAwayWhileWrittenGetsItsFileWhereItLies) {
    const std::string drawing = Copy("Test2.jww", "in/Test2.jww");
    const struct {
        const char* option;
        const char* name;
        const char* said;
    } cases[] = {
        {"--save", "s.json", "store saved: "},
        {"--svg", "s.svg", "drawing drawn: "},
    };
    for (const auto& c : cases) {
        const std::string folder = Folder(std::string("v-") + c.name);
        const std::string moved = folder + "-moved";
        const std::string output = folder + "/" + c.name;
        const std::string hook = "KORVAN_TEST_MOVED=" + Quoted(moved) +
                                 " LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_move_folder_at_temp_file.so ";
        const auto [said, status] =
            korvan_program::Run("import " + Quoted(drawing) + " " + c.option + " " + Quoted(output), hook);
        EXPECT_EQ(status, 0) << c.name << "\n" << said;
        EXPECT_NE(said.find(c.said + output), std::string::npos) << c.name << "\n" << said;
        ASSERT_TRUE(fs::is_directory(moved)) << c.name << "\n" << said;
        EXPECT_TRUE(fs::is_regular_file(moved + "/" + c.name)) << c.name;
        EXPECT_EQ(TemporaryFiles(moved), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(fs::exists(folder)) << c.name;
    }
}

}  // namespace

// A pipe or a file another user put in a shared folder (sticky, others may write into it, as /tmp)
// takes none of the super-user's outputs, as the system's protected pipes and files would have it
// wherever they are on: each is refused in its line, status 1, nothing is written into it, and a
// file stays its planter's as it was. The old korvan wrote the store and the picture into the pipe
// and the store, the picture and the drawing into the planted files, which stayed the planter's.
TEST_F(KorvanOutputKinds, APipeOrAFileAnotherUserPutInASharedFolderTakesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "another user's files need the super-user's rights";
    constexpr uid_t kPlanter = 65534;
    const std::string drawing = Copy("Test2.jww", "Test2.jww");
    const std::string store = korvan_folder::ImportedStore(drawing, Path("t2.json"));
    Folder("S");
    ASSERT_EQ(chmod(Path("S").c_str(), 01777), 0);
    const struct {
        const char* name;
        bool pipe;
        std::string arguments;  // after the planted path
        std::string line;
    } cases[] = {
        {"S/p.json", true, "show " + Quoted(store) + " --save ", "korvan: cannot write the store "},
        {"S/p.svg", true, "show " + Quoted(store) + " --svg ", "korvan: cannot write the drawing "},
        {"S/o.json", false, "show " + Quoted(store) + " --save ", "korvan: cannot write the store "},
        {"S/o.svg", false, "show " + Quoted(store) + " --svg ", "korvan: cannot write the drawing "},
        {"S/o.jww", false, "export --load " + Quoted(store) + " ", ": not written: permission denied"},
    };
    for (const auto& c : cases) {
        const std::string planted = Path(c.name);
        if (c.pipe) {
            ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0) << c.name;
        } else {
            Write(c.name, "planted");
            ASSERT_EQ(chmod(planted.c_str(), 0600), 0);
        }
        ASSERT_EQ(lchown(planted.c_str(), kPlanter, kPlanter), 0) << c.name;
        PipeReader reader(c.pipe ? planted : "/dev/null");
        const auto [output, status] = korvan_program::Run(c.arguments + Quoted(planted));
        EXPECT_EQ(status, 1) << c.name << "\n" << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << c.name << "\n" << output;
        EXPECT_NE(output.find("permission denied"), std::string::npos) << c.name << "\n" << output;
        struct stat st {};
        ASSERT_EQ(lstat(planted.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_uid, kPlanter) << c.name;
        if (c.pipe) {
            EXPECT_EQ(reader.Read(), "") << c.name << ": the planter read the super-user's output";
        } else {
            EXPECT_EQ(korvan_folder::ReadFile(planted), "planted") << c.name;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << c.name;
        }
    }
}
