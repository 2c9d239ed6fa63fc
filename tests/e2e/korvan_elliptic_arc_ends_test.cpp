// Elliptic arcs whose ends lie close together for their ellipse, or whose ellipse is far from round
// and far from the origin's size, through `korvan export` and `korvan import`: each that the store
// loader takes comes back as the arc drawn, or the export refuses it and says so (209); none comes
// back as a whole ellipse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "tests/jw/jw_curve_on_sheet.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

struct Arc {
    const char* what;
    GeoPoint axisEnd;  // about (0, 0)
    double ratio;
    GeoPoint start;
    GeoPoint end;
    uint16_t turn;
    bool written;
};

// Drawn in this order; those written come back in it.
const Arc kArcs[] = {
    // Counter-clockwise 5.9e-3 rad short of a turn next to the short axis's end, its ends 3.43
    // units apart: 6.6e-7 rad of the parameter, which the import takes for a whole ellipse.
    {"ratio 8832, 3.43 units short of a turn",
     {-1.0759685544968687e-13, -585.73},
     8832.33310589093,
     {6.1e-17, 1},
     {0.005862397115578235, 0.9999828160023847},
     0,
     false},
    {"radius 1e50, ratio 1e4, a quarter", {1e50, 0}, 1e4, {1, 0}, {0, 1}, 0, true},
    {"radius 1e50, ratio 1000, a quarter", {1e50, 0}, 1000, {1, 0}, {0, 1}, 0, true},
    // Clockwise almost all round, its ends 3.4e-8 apart and their directions 2.6e-4 rad.
    {"ratio 1e-4, ends 3.4e-8 apart",
     {0.01, 0},
     1e-4,
     {-0.9961946980917455, 0.08715574274765864},
     {-0.996217182305737, 0.086898364074464},
     1,
     true},
};

TEST(KorvanEllipticArcEnds, EachArcComesBackAsDrawnOrTheExportRefusesItAndSaysSo) {
    const std::string store = korvan_edit_store::SavedStore("elliptic-ends", "arcs.json", [] {
        for (const Arc& arc : kArcs) {
            HostEntityRecord r =
                jwtest::EllipticArcRecord({0, 0}, arc.axisEnd, arc.ratio, arc.start, arc.end, arc.turn);
            ASSERT_NE(HostAddEntity(r.bytes), 0u) << arc.what;
        }
    });
    auto temp = [](const std::string& name) { return korvan_edit_store::TempPath("elliptic-ends", name); };
    const std::string out = temp("arcs.jww"), back = temp("back.json");

    const auto [shown, shownStatus] = korvan_program::Run("show " + store);
    ASSERT_EQ(shownStatus, 0) << shown;
    const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store);
    EXPECT_EQ(status, 1) << exported;
    EXPECT_NE(exported.find("  errors: 1\n    209 楕円弧のパラメータが異常です。\n"), std::string::npos) << exported;

    const auto [imported, importStatus] = korvan_program::Run("import " + out + " --save " + back);
    EXPECT_EQ(importStatus, 0) << imported;
    EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << imported;
    const korvan_edit_store::Loaded drawn(store);
    const korvan_edit_store::Loaded loaded(back);
    size_t at = 0;
    for (size_t i = 0; i < std::size(kArcs); ++i) {
        if (!kArcs[i].written) continue;
        SCOPED_TRACE(kArcs[i].what);
        ASSERT_LT(at, loaded.records.size());
        EXPECT_EQ(hr::Type(loaded.records[at]), hr::kEllipticArc);
        EXPECT_EQ(jwtest::CurveDifference(jwtest::CurveOf(loaded.records[at]), jwtest::CurveOf(drawn.records[i])), "");
        ++at;
    }
    EXPECT_EQ(loaded.records.size(), at);
    for (const std::string& path : {store, out, back}) fs::remove(path);
}

}  // namespace
