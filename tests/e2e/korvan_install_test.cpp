// korvan stands up as the host only with the libraries it loads by name beside itself: the
// resource library whose string table gives the dimension signs, the units and the confirmation
// texts, and the multilingual library. A copy of the program folder with one of them missing or
// broken ends every verb with status 2 and one line naming it (a korvan without them used to
// print "135" for "135°" and drop the "φ" of diameters); the same copy with everything in place
// gives the texts with their signs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "shell_line.h"

namespace {

namespace fs = std::filesystem;

// The program folder as an installation: korvan itself (a hard link, so that it finds its
// libraries beside the link) and every library, but for `hidden`, left out, and `broken`, a file
// of that name that is no library.
class InstalledKorvan {
public:
    InstalledKorvan(const std::string& name, const std::string& hidden, const std::string& broken) {
        const fs::path bin(XANDREL_BIN_DIR);
        folder_ = bin.parent_path() / ("korvan-install-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::error_code linked;
        fs::create_hard_link(bin / "korvan", folder_ / "korvan", linked);
        if (linked) fs::copy_file(bin / "korvan", folder_ / "korvan");
        for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() != ".so" || file == hidden) continue;
            if (file == broken) {
                std::ofstream(folder_ / file) << "not a library\n";
            } else {
                fs::create_symlink(entry.path(), folder_ / file);
            }
        }
    }
    ~InstalledKorvan() { fs::remove_all(folder_); }

    shell_line::Outcome Run(const std::string& arguments) const {
        return shell_line::Run((folder_ / "korvan").string() + " " + arguments);
    }

private:
    fs::path folder_;
};

std::string CircleStore() {
    return korvan_edit_store::SavedStore("install", "circle.json", [] { HostAddCircle({0, 0}, 10); });
}

TEST(KorvanInstall, AMissingOrBrokenLibraryBesideKorvanEndsEveryVerbInOneLine) {
    const std::string store = CircleStore();
    const struct {
        const char* hidden;
        const char* broken;
        std::string arguments;
        const char* line;
    } cases[] = {
        {"libOberix.so", "", "dim diameter --load " + store + " --pick 0,10 --variant 3",
         "korvan: resource library \"Oberix.dll\" not found beside korvan\n"},
        {"", "libOberix.so", "show " + store,
         "korvan: resource library \"Oberix.dll\" beside korvan cannot be loaded\n"},
        {"libLingvara.so", "", "import " + std::string(XANDREL_SAMPLES_DIR) + "/jww/Test1.jww",
         "korvan: multilingual library \"Lingvara.dll\" not found beside korvan\n"},
        {"libOberix.so", "", "", "korvan: resource library \"Oberix.dll\" not found beside korvan\n"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const InstalledKorvan korvan("refused-" + std::to_string(++number), c.hidden, c.broken);
        const shell_line::Outcome outcome = korvan.Run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, c.line);
    }
    fs::remove(store);
}

TEST(KorvanInstall, TheCompleteFolderGivesTheDiameterItsSign) {
    const std::string store = CircleStore();
    const InstalledKorvan korvan("complete", "", "");
    const shell_line::Outcome outcome = korvan.Run("dim diameter --load " + store + " --pick 0,10 --variant 3");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("diameter dimension made: φ20"), std::string::npos) << outcome.output;
    fs::remove(store);
}

}  // namespace
