#include "hostsim/korvan_remove_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of the test's own under the temporary folder, removed with the object.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "korvan-remove-tree-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

// A folder of folders, of more entries than one reading of a listing holds (names long enough to
// fill several), a link to a folder outside and a link to a file outside: the tree goes whole,
// what the links lead to stays.
TEST(KorvanRemoveTree, RemovesTheTreeAndNothingItsLinksLeadTo) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path outside = scratch.path / "outside";
    fs::create_directories(outside);
    Touch(outside / "kept.jww");
    const fs::path tree = scratch.path / "tree";
    fs::create_directories(tree / "sysdata" / "深い" / "もっと");
    Touch(tree / "sysdata" / "Xandrel.ini");
    Touch(tree / "sysdata" / "深い" / "もっと" / "図面.jww");
    for (int i = 0; i < 400; ++i) {
        Touch(tree / ("a drawing with a long name to fill the listing " + std::to_string(i) + ".jww"));
    }
    fs::create_directory_symlink(outside, tree / "link to a folder");
    fs::create_symlink(outside / "kept.jww", tree / "link to a file");

    hostsim::KorvanRemoveTree(tree.c_str());

    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "kept.jww"));
}

TEST(KorvanRemoveTree, TakesAFileALinkAndANameThatIsNotThere) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    Touch(scratch.path / "file");
    fs::create_directory(scratch.path / "folder");
    fs::create_directory_symlink(scratch.path / "folder", scratch.path / "link");
    for (const char* name : {"file", "link", "missing"}) {
        hostsim::KorvanRemoveTree((scratch.path / name).c_str());
        EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path / name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(scratch.path / "folder"));
}

// A folder removed through the descriptors it was made and opened with: whole while it stands
// under its name. Renamed away by another process, with a link to another folder put under its
// name, it is emptied where it now stands, and the link and all it leads to stay.
TEST(KorvanRemoveTree, AFolderHeldOpenIsRemovedThroughItsDescriptors) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path outside = scratch.path / "outside";
    fs::create_directories(outside);
    Touch(outside / "kept.jww");
    const fs::path made = scratch.path / "made";
    const fs::path moved = scratch.path / "moved";
    for (const bool swapped : {false, true}) {
        fs::create_directories(made / "inner");
        Touch(made / "a.jww");
        Touch(made / "inner" / "b.jww");
        const int parent = open(scratch.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int folder = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(parent, 0);
        ASSERT_GE(folder, 0);
        if (swapped) {
            fs::rename(made, moved);
            fs::create_directory_symlink(outside, made);
        }
        hostsim::KorvanRemoveFolderAt(parent, "made", folder);
        close(folder);
        close(parent);
        if (!swapped) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
            continue;
        }
        EXPECT_TRUE(fs::is_symlink(made));
        EXPECT_TRUE(fs::is_empty(moved));
        EXPECT_TRUE(fs::exists(outside / "kept.jww"));
    }
}

}  // namespace
