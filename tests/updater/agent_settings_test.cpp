// What the agent writes its settings into (Check, the visit date): only a file it would take as its
// own, or a new file where no other user may put theirs in its place; what it writes holds read
// and write bits only. The super-user's agent runs in the test's process, the user nobody's files
// beside it; the cases need the super-user's rights and skip without (OtherUserTest).
#include "updater/agent_test_support.h"

#include "updater/agent_settings.h"
#include "updater/check_update.h"
#include "updater/jis_notice.h"

#include "access_list_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace agenttest {
namespace {

const char* const kTheirProgram = "#!/bin/sh\necho theirs\n";

// Their program saved as the visit's file or as the settings, their settings, the super-user's
// own file carrying a set-user-ID or execute bit, and no file yet, in sticky folders every user
// may write into (as the program's folders of a machine of several users are) and in one without
// the sticky bit. The visit (`HarbinexAgent 1`) and the no-update dialog's Check write into the
// super-user's files and make new ones where no other user may replace them: those hold read and
// write bits only, never a set-user-ID, set-group-ID or execute bit. Another user's file is left
// byte for byte, theirs and of its mode (the old agent wrote into it, kept its mode and made it
// the super-user's: a set-user-ID program of the super-user's, and settings of theirs taken as the
// super-user's at the next check), and the setting is kept in the super-user's own store instead
// (0600, in folders of its own, 0700); no file is made where another user could have put theirs,
// and a visit stored nowhere is said in its box.
TEST_F(OtherUserTest, ASettingIsWrittenOnlyIntoAFileOfTheAgentsOwnWithoutSpecialBits) {
    enum class Before { theirs, ours, none };
    const mode_t mask = umask(0);
    umask(mask);
    const struct {
        const char* what;
        bool visit;  // the visit's date, else Check
        mode_t folderMode;
        Before before;
        std::string bytes;
        mode_t mode;   // of the file there before
        bool written;  // the setting is written
        mode_t after;  // the file's mode once written
        bool kept;     // the setting is kept in the user's own store
    } cases[] = {
        {"their program as the visit's file", true, 01777, Before::theirs, kTheirProgram, 04755, false, 0, true},
        {"their program as the settings", false, 01777, Before::theirs, kTheirProgram, 04755, false, 0, true},
        {"their settings", false, 01777, Before::theirs, "[ProductUpdate]\r\nURL=https://theirs.example/i.txt\r\n",
         0644, false, 0, true},
        {"the agent's own set-user-ID settings", false, 0755, Before::ours, "[ProductUpdate]\r\n", 04755, true, 0644,
         false},
        {"the agent's own executable visit file", true, 0755, Before::ours, "[Harbinex]\r\n", 02775, true, 0664, false},
        {"a new visit file in a sticky folder", true, 01777, Before::none, "", 0, true, 0644 & ~mask, false},
        {"a new settings file in a folder open to all", false, 0777, Before::none, "", 0, false, 0, false},
    };
    const fs::path store = root_ / "data" / "xwin32" / "VirtualStore";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = program_ / (c.visit ? "sysinfo" : "sysdata");
        const fs::path file = folder / (c.visit ? "CheckWebUpdate.ini" : "Harbinex.ini");
        fs::remove(file);
        fs::remove_all(root_ / "data");
        ASSERT_EQ(0, chmod(folder.c_str(), c.folderMode));
        if (c.before == Before::theirs) {
            ASSERT_EQ(0, MakeAsOtherUser(file, c.bytes, c.mode));
        } else if (c.before == Before::ours) {
            WriteText(file, c.bytes);
            ASSERT_EQ(0, chmod(file.c_str(), c.mode));
        }
        Win32ClearMessageBoxes();
        Win32ClearShellCalls();
        if (c.visit)
            OpenJisPage(nullptr, "http://127.0.0.1:1/online/jis/index.html");
        else
            CCheckKorvanUpdate().DisableStartupCheck();
        struct stat st = {};
        const bool there = lstat(file.c_str(), &st) == 0;
        const std::string stored = c.visit ? "Date=" : "Check=0";
        if (c.written) {
            ASSERT_TRUE(there);
            EXPECT_EQ(0u, st.st_uid);
            EXPECT_EQ(c.after, st.st_mode & 07777);
            EXPECT_NE(std::string::npos, ReadText(file).find(stored));
        } else if (c.before == Before::theirs) {
            ASSERT_TRUE(there);
            EXPECT_EQ(kOtherUser, st.st_uid);
            EXPECT_EQ(c.mode, st.st_mode & 07777);
            EXPECT_EQ(c.bytes, ReadText(file));
        } else {
            EXPECT_FALSE(there);
        }
        const fs::path own = store / file.relative_path();
        EXPECT_EQ(c.kept, fs::exists(own));
        if (c.kept) {
            ASSERT_EQ(0, lstat(own.c_str(), &st));
            EXPECT_EQ(0600u, st.st_mode & 07777);
            EXPECT_NE(std::string::npos, ReadText(own).find(stored));
            for (fs::path up = own.parent_path(); up != root_ / "data"; up = up.parent_path()) {
                ASSERT_EQ(0, lstat(up.c_str(), &st));
                EXPECT_EQ(0700u & ~mask, st.st_mode & 07777) << up;
            }
        }
        if (c.visit) {
            EXPECT_EQ(c.written || c.kept ? 0u : 1u, Win32MessageBoxes().size());
            EXPECT_EQ(1u, Win32ShellCalls().size()) << "the page is opened all the same";
        }
    }
}

// Access lists on the super-user's settings and on the folder they lie in: an entry the mask lets
// through that gives write to a named user other than the owner, or to a group holding another user
// (nobody's own group), is another user's write, as the group bits are, and the file is left out
// (the old agent looked at the mode alone, which shows the list only as its mask in the group bits,
// and took them). The same entries with the mask cut to read, the owner named, and a default list
// for new files naming another user, give no one else write: the file is taken. Where the file
// system keeps no access lists the case skips.
TEST_F(OtherUserTest, AWriteAnAccessListGivesAnotherUserIsTheirs) {
    const std::string other = std::to_string(kOtherUser);
    const std::string named = "u::rw-,u:" + other + ":rw-,g::r--,m::rw-,o::r--";
    const struct {
        const char* what;
        std::string fileList, folderList, folderDefault;  // empty: none
        const char* why;                                  // empty: taken
    } cases[] = {
        {"another user named with write", named, "", "", "別のユーザーも書き込めるファイルの"},
        {"another user's group named with write", "u::rw-,g::r--,g:" + other + ":rw-,m::rw-,o::r--", "", "",
         "別のユーザーも書き込めるファイルの"},
        {"the folder giving another user write", "", "u::rwx,u:" + other + ":rwx,g::r-x,m::rwx,o::r-x", "",
         "別のユーザーが置き換えられるフォルダーにある"},
        {"another user named, the mask cut to read", "u::rw-,u:" + other + ":rw-,g::r--,m::r--,o::r--",
         "u::rwx,u:" + other + ":rwx,g::r-x,m::r-x,o::r-x", "", ""},
        {"the owner named", "u::rw-,u:0:rw-,g::r--,m::rw-,o::r--", "", "", ""},
        {"a default list naming another user", "", "", "u::rwx,u:" + other + ":rw-,g::r-x,m::rwx,o::r-x", ""},
    };
    const fs::path folder = program_ / "sysdata";
    const fs::path file = folder / "Harbinex.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        WriteText(file, "[ProductUpdate]\r\nURL=https://ours.example/info.txt\r\n");
        const bool set = (c.fileList.empty() || access_list_text::Set(file.string(), c.fileList.c_str())) &&
                         (c.folderList.empty() || access_list_text::Set(folder.string(), c.folderList.c_str())) &&
                         (c.folderDefault.empty() ||
                          access_list_text::Set(folder.string(), c.folderDefault.c_str(), ACL_TYPE_DEFAULT));
        if (!set) GTEST_SKIP() << "the file system keeps no access lists here";
        AgentForgetToldFiles();
        CString refusal;
        const bool taken = AgentTakesFile(Win32UnmapPath(file.string()).c_str(), AgentFileUse::updateUrl, &refusal);
        EXPECT_EQ(*c.why == '\0', taken) << Win32SjisToUtf8(refusal.GetString());
        if (*c.why) {
            EXPECT_NE(std::string::npos, Win32SjisToUtf8(refusal.GetString()).find(c.why));
        }
    }
}

// A settings file the agent makes gives no one but its owner write, whatever the umask (none here)
// or the folder's default list for new files (another user named with write): the visit's file and
// the settings made in sticky folders are 0644 with a list of their mode alone, and are taken as the
// agent's own at the next read (the old agent made them 0666 under this umask, with the other
// user's write from the default list, and then left its own file out). Where the file system keeps
// no access lists the default list is left out.
TEST_F(OtherUserTest, ASettingsFileTheAgentMakesGivesNoOneElseWrite) {
    const std::string other = std::to_string(kOtherUser);
    const struct UmaskKept {
        mode_t mask;
        ~UmaskKept() { umask(mask); }
    } kept{umask(0)};
    for (const bool visit : {true, false}) {
        SCOPED_TRACE(visit ? "the visit's file" : "the settings");
        const fs::path folder = program_ / (visit ? "sysinfo" : "sysdata");
        const fs::path file = folder / (visit ? "CheckWebUpdate.ini" : "Harbinex.ini");
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(0, chmod(folder.c_str(), 01777));
        const std::string list = "u::rwx,u:" + other + ":rw-,g::rwx,m::rwx,o::rwx";
        const bool listed = access_list_text::Set(folder.string(), list.c_str(), ACL_TYPE_DEFAULT);
        if (visit)
            OpenJisPage(nullptr, "http://127.0.0.1:1/online/jis/index.html");
        else
            CCheckKorvanUpdate().DisableStartupCheck();
        struct stat st = {};
        ASSERT_EQ(0, lstat(file.c_str(), &st));
        EXPECT_EQ(0644u, st.st_mode & 07777);
        if (listed) {
            EXPECT_EQ("u::rw-,g::r--,o::r--", access_list_text::Of(file.string()));
        }
        AgentForgetToldFiles();
        EXPECT_TRUE(AgentTakesFile(Win32UnmapPath(file.string()).c_str(), AgentFileUse::settings));
    }
}

}  // namespace
}  // namespace agenttest
