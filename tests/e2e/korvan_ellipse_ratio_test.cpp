// Ellipses at every ratio korvan's store holds, through `korvan export` and `korvan import`: each
// comes back as the curve drawn, or the export refuses it and says so (208, 209), never a file
// said to be whole that the import reads short.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "tests/jw/jw_curve_on_sheet.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("ellipse-ratio", name); }

// Those above 10 go out with their axes swapped; those below 1e-4 or above 1e4 no record carries.
const double kCarried[] = {1e-4, 0.5, 1, 2, 10, 10.5, 1000, 1e4};
const double kRefused[] = {1e-6, 5e-5, 9.999e-5, 1.0001e4, 1e6};

// A full ellipse and a half elliptic arc (0 to pi) of each ratio, about (0, 100) with the axis end
// 50 to the right, at 1:1.
void AddCurves(const double* ratios, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        HostEntityRecord ellipse{}, arc{};
        HostBuildEllipseRecord({0, 100}, 50, 50 * ratios[i], 0, ellipse.bytes);
        HostBuildEllipticArcRecord({0, 100}, 50, 50 * ratios[i], 0, 0, std::numbers::pi, 0, arc.bytes);
        for (HostEntityRecord* r : {&ellipse, &arc}) {
            hr::Set<double>(r->bytes, hr::kAxisRatio, ratios[i]);
            HostAddEntity(r->bytes);
        }
    }
}

TEST(KorvanEllipseRatio, EachCurveComesBackAsDrawnOrTheExportRefusesItAndSaysSo) {
    const std::string store = korvan_edit_store::SavedStore("ellipse-ratio", "curves.json", [] {
        AddCurves(kCarried, std::size(kCarried));
        AddCurves(kRefused, std::size(kRefused));
    });
    const std::string out = TempPath("curves.jww"), back = TempPath("back.json"), again = TempPath("again.jww");
    const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store);
    EXPECT_EQ(status, 1) << exported;
    EXPECT_NE(exported.find("  errors: 2\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("    208 楕円のパラメータが異常です。\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("    209 楕円弧のパラメータが異常です。\n"), std::string::npos) << exported;

    const auto [imported, importStatus] = korvan_program::Run("import " + out + " --save " + back);
    EXPECT_EQ(importStatus, 0) << imported;
    EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << imported;
    const korvan_edit_store::Loaded drawn(store);
    const korvan_edit_store::Loaded loaded(back);
    ASSERT_EQ(loaded.records.size(), 2 * std::size(kCarried));
    // Drawn and imported in the same order: the refused ones came last.
    for (size_t i = 0; i < loaded.records.size(); ++i) {
        SCOPED_TRACE(testing::Message() << (i % 2 ? "half elliptic arc" : "ellipse") << " of ratio "
                                        << kCarried[i / 2]);
        EXPECT_EQ(jwtest::CurveDifference(jwtest::CurveOf(loaded.records[i]), jwtest::CurveOf(drawn.records[i])), "");
    }

    const auto [second, secondStatus] = korvan_program::Run("export " + again + " --load " + back);
    EXPECT_EQ(secondStatus, 0) << second;
    EXPECT_NE(second.find("  errors: 0\n"), std::string::npos) << second;
    EXPECT_EQ(korvan_edit_store::ReadFile(again), korvan_edit_store::ReadFile(out));
    for (const std::string& path : {store, out, back, again}) fs::remove(path);
}

}  // namespace
