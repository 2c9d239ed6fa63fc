// korvan on a machine so busy that the progress dialog's 100 ms timer is already due when its
// loop first looks for a message: a library loaded before korvan (stalled_clock.cc) makes every
// reading of the monotonic clock lie 150 ms after the one before. The run then starts before the
// dialog ever waits, and a dialog that closes by itself (an export, a run in log mode) never waits
// for its user at all. Every error the plug-in listed is said all the same, and the status
// follows: korvan had said "errors: 0", status 0, for an element the writer refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "korvan_edit_store.h"
#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jw_curve_on_sheet.h"
#include "tests/jw/jww_fixture.h"

namespace {

using korvan_folder::KorvanFolder;

const std::string kStalled = "LD_PRELOAD=" XANDREL_BIN_DIR "/libkorvan_stalled_clock.so ";

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A drawing of a block that inserts itself (213) beside a line.
std::string BlockThatInsertsItself() {
    jwtest::JwwFixture file;
    file.Count(2).Insert(1, 0, 0).Line(0, -10, 10, -10).Count(1);
    file.Definition(1, "ring", 2).Insert(1, 10, 10).Line(0, 0, 40, 0);
    return Text(file.Get());
}

class KorvanDialogTiming : public KorvanFolder {};

TEST_F(KorvanDialogTiming, EveryErrorIsSaidWhenTheRunStartsAtTheDialogsFirstLook) {
    // The elliptic arc the writer refuses (209): counter-clockwise 5.9e-3 rad short of a turn next
    // to the short axis's end of an ellipse of ratio 8832.
    const std::string store = korvan_edit_store::SavedStore("dialog-timing", "arc.json", [] {
        HostEntityRecord r = jwtest::EllipticArcRecord({0, 0}, {-1.0759685544968687e-13, -585.73}, 8832.33310589093,
                                                       {6.1e-17, 1}, {0.005862397115578235, 0.9999828160023847}, 0);
        ASSERT_NE(HostAddEntity(r.bytes), 0u);
    });
    const std::string ring = Write("ring.jww", BlockThatInsertsItself());
    const std::string cut = Write("cut.jww", BlockThatInsertsItself().substr(0, 300));
    // A folder whose drawings' paths are longer than the 255 bytes the export takes (105).
    const std::string deep = Folder(std::string(240, 'd'));
    struct Case {
        std::string arguments;
        std::vector<std::string> said;  // the lines that list the run's errors
    };
    const std::string arc = "  errors: 1\n    209 楕円弧のパラメータが異常です。\n";
    const std::string repeat = "  errors: 1\n    213 ブロック図形の図形リストが異常です。\n";
    const std::string damaged =
        cut + ": no drawing was made\n  errors: 1\n    101 指定したファイルが破損しています。\n";
    const std::string tooLong = deep +
                                "/ring.jww: not written: 変換後のファイルパスが255バイトを超えています。\n"
                                "  errors: 1\n    105 変換後のファイルパスが255バイトを超えています。\n";
    const Case cases[] = {
        {"export " + Path("arc.jww") + " --load " + store, {arc}},
        {"import --log-mode " + ring + " " + cut, {repeat, damaged}},
        {"convert --log-mode " + ring + " " + cut + " " + deep, {repeat, tooLong, damaged}},
    };
    for (const Case& c : cases) {
        for (const std::string& shell : {std::string(), kStalled}) {
            const auto [output, status] = korvan_program::Run(c.arguments, shell);
            const std::string context = shell + c.arguments + "\n" + output;
            EXPECT_EQ(status, 1) << context;
            for (const std::string& said : c.said) EXPECT_NE(output.find(said), std::string::npos) << context;
        }
    }
    std::filesystem::remove(store);
}

}  // namespace
