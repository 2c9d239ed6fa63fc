// A drawing whose blocks would build more entities than the host holds at once (8,388,608) is
// refused before a block is built, said so with its name, and the batch goes on: one block of
// 1,000 lines inserted 9,000 times (9,009,000 entities) was built for most of a minute and 2.8 GB
// until the host was full, then imported cut, its refused elements counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drawings_of_many.h"
#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class KorvanBlockRoom : public korvan_folder::KorvanFolder {};

// The batch's first drawing is past the host's room by 620,392 entities; the next builds 2,002.
// korvan is given two minutes of the processor (the refusal takes it well under a second), so that
// a build wrongly let in stops there.
TEST_F(KorvanBlockRoom, BlocksPastTheHostsRoomAreRefusedBeforeTheBuild) {
    const std::string big = Write("big.jww", Text(drawings_of_many::Inserts(9000, 1000)));
    const std::string next = Write("next.jww", Text(drawings_of_many::Inserts(2, 1000)));
    const std::string out = Folder("out");
    const auto [output, status] =
        korvan_program::Run("convert " + Quoted(big) + " " + Quoted(next) + " " + Quoted(out), "ulimit -t 120 && ");
    EXPECT_EQ(status, 1) << output;
    const std::string refused =
        "refused by the host: its blocks would build more entities than it has room for (8388608 at once)";
    EXPECT_NE(output.find(big + ": " + refused + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/big.jww: not written: " + refused + "\n"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out + "/big.jww"));
    EXPECT_EQ(output.find("entities: 8388608"), std::string::npos) << "nothing built\n" << output;
    EXPECT_EQ(output.find("out of memory"), std::string::npos) << output;
    EXPECT_NE(output.find("entities: 2002 (2 composite, 2000 line)"), std::string::npos) << output;
    EXPECT_NE(output.find(out + "/next.jww: written, "), std::string::npos) << output;
}

}  // namespace
