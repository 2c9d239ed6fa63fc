// Stores nested deep, as another program or a hostile hand may write them: a text nested far
// deeper than any store korvan writes ends korvan with status 2 and the one line that says so,
// before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanDeepStore : public KorvanFolder {
protected:
    // The names in the folder.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
        return names;
    }

    // `korvan <arguments>` in the folder (its temporary files there too) ends with status 2 and the
    // one line, leaving the folder's names as they were.
    void ExpectRefused(const std::string& arguments, const std::string& line) {
        const std::set<std::string> before = Names();
        const auto [output, status] =
            korvan_program::Run(arguments, "cd " + Quoted(folder_) + " && TMPDIR=" + Quoted(folder_) + " ");
        EXPECT_EQ(status, 2) << arguments << "\n" << output;
        EXPECT_EQ(output, line + "\n");
        EXPECT_EQ(Names(), before) << arguments;
    }
};

// 90,000 arrays or objects, one in another: the read tree was emptied through one call per level
// and korvan ended with a segmentation fault.
TEST_F(KorvanDeepStore, ATextNestedFarDeeperThanAnyStoreIsRefused) {
    constexpr size_t kLevels = 90000;
    std::string objects;
    for (size_t level = 0; level < kLevels; ++level) objects += "{\"a\":";
    objects += "1" + std::string(kLevels, '}');
    const struct {
        std::string name, text, column;
    } stores[] = {
        {"arrays.json", std::string(kLevels, '[') + std::string(kLevels, ']'), "65"},
        {"objects.json", objects, "321"},
    };
    for (const auto& store : stores) {
        const std::string path = Write(store.name, store.text);
        const std::string line = "korvan: cannot load the store " + path +
                                 ": not a korvan store: nested deeper than 64 levels at line 1, column " + store.column;
        ExpectRefused("show " + Quoted(path), line);
        ExpectRefused("export o.jww --load " + Quoted(path), line);
    }
}

}  // namespace
