// Linear dimensions the rebuild makes on the sample drawings (Test1 at 1:100, Test3 at 1:200), as
// the loaded library makes them in the host: a dimension of a real line, built from a record whose
// text block was read from a dimension text in paper units, stands with its text as high on the
// sheet as asked, beside its dimension line, and keeps it through a break and a second rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dimension/rebuild/dim_break.h"
#include "dimension/rebuild/dim_rebuild.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "hostsim/drawing_store.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

double Distance(GeoPoint p, GeoPoint q) { return std::hypot(p.x - q.x, p.y - q.y); }

// The longest horizontal line of the current drawing on the current layer group.
bool LongestHorizontalLine(hostsim::SimHost& host, GeoPoint* a, GeoPoint* b) {
    const hostsim::SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    const int group = drawing->layers->currentLayer / 16;
    double longest = 0;
    for (uint64_t handle : host.Entities().Handles(host.Drawings().Current())) {
        const uint8_t* r = host.Entities().Record(handle);
        if (hr::Type(r) != hr::kLine || hr::Layer(r) / 16 != group) continue;
        const GeoPoint s = hr::Point(r, hr::kLineStart), e = hr::Point(r, hr::kLineEnd);
        if (std::fabs(s.y - e.y) < 1e-9 && Distance(s, e) > longest) {
            longest = Distance(s, e);
            *a = s.x < e.x ? s : e;
            *b = s.x < e.x ? e : s;
        }
    }
    return longest > 0;
}

// A dimension text of height h (paper units) at the point, as the dimension commands make one.
uint64_t PaperText(const char* text, GeoPoint at, double h) {
    uint8_t record[kHostEntityRecordBytes] = {};
    hr::Set<uint16_t>(record, hr::kType, hr::kText);
    hr::Set<uint16_t>(record, hr::kKind, 112);
    record[hr::kAlignment] = 5;
    hr::SetPoint(record, hr::kBaseCos, {1, 0});
    hr::Set<double>(record, hr::kHeight, h);
    hr::Set<double>(record, hr::kWidthFactor, 1);
    hr::Set<uint16_t>(record, hr::kTextFlags, hr::kTextPaperSizes);
    hr::SetPoint(record, hr::kOrigin, at);
    hr::Set<uint16_t>(record, hr::kCharCount, static_cast<uint16_t>(std::strlen(text)));
    hr::SetText(record, text);
    return HostAddEntity(record);
}

struct RebuiltText {
    std::string string;
    double height = 0;  // drawing units, as read in size mode 1
    GeoPoint origin{};
};

RebuiltText TextOf(uint64_t group) {
    RebuiltText text;
    for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
        uint8_t r[kHostEntityRecordBytes];
        if (HostReadEntity(m, 0, r) == nullptr || hr::Type(r) != hr::kText) continue;
        text.string = hr::Text(r);
        text.height = hr::Double(r, hr::kHeight);
        text.origin = hr::Point(r, hr::kOrigin);
    }
    return text;
}

TEST(KorvanDimRebuild, LinearDimensionOfASampleLineStandsAsHighOnTheSheetAsAsked) {
    struct Sample {
        const char* name;
        double denominator;
    };
    for (const Sample& sample : {Sample{"Test1", 100}, Sample{"Test3", 200}}) {
        SCOPED_TRACE(sample.name);
        const std::string store = korvan_edit_store::TempPath("dim-rebuild", std::string(sample.name) + ".json");
        const auto [output, status] = korvan_program::Run(std::string("import ") + XANDREL_SAMPLES_DIR + "/jww/" +
                                                          sample.name + ".jww --save " + store);
        ASSERT_EQ(status, 0) << output;
        for (double h : {2.5, 5.0}) {
            SCOPED_TRACE(h);
            hostsim::TestHost host;
            std::string error;
            ASSERT_TRUE(hostsim::LoadStoreJsonText(host.Host(), korvan_edit_store::ReadFile(store), error)) << error;
            host->Command().sizeMode = 1;
            GeoPoint a{}, b{};
            ASSERT_TRUE(LongestHorizontalLine(host.Host(), &a, &b));
            const double d = sample.denominator, above = 10 * d;  // the dimension line 10 mm above
            const GeoPoint p1{a.x, a.y + above}, p2{b.x, b.y + above};
            const std::string value = std::to_string(static_cast<long long>(std::llround(Distance(a, b))));
            DimSegmentRecord record{};
            record.line = {
                {static_cast<uint16_t>(host->Drawings().Find(host->Drawings().Current())->layers->currentLayer), 0, 0,
                 0},
                p1,
                p2};
            record.firstExtension = {1, {a.x, a.y + d}, {a.x, a.y + 2 * d}, {a.x, p1.y + 2 * d}};
            record.secondExtension = {1, {b.x, b.y + d}, {b.x, b.y + 2 * d}, {b.x, p2.y + 2 * d}};
            record.firstTerminator = DimTerminatorPart{3, 1, p1, 1.0};
            record.secondTerminator = DimTerminatorPart{3, 1, p2, 1.0};
            // The text block as a break reads it from a dimension text in paper units.
            const GeoPoint middle{(p1.x + p2.x) / 2, p1.y + 0.2 * h * d + h * d / 2};
            host->Command().sizeMode = 2;  // as the dimension commands make their texts
            const uint64_t source = PaperText(value.c_str(), middle, h);
            host->Command().sizeMode = 1;
            DimSetRebuildMode(1);
            DimTextBlockOfElement(&record.text, source);
            DimSetRebuildMode(0);
            ASSERT_GE(HostDeleteEntity(source, 0), 0);

            const uint64_t made = DimRebuildLinearDimension(record);
            ASSERT_NE(made, 0u);
            DimSegmentRecord* broken = nullptr;
            ASSERT_EQ(DimBreakLinearDimension(made, &broken), 1);
            const uint64_t again = DimRebuildLinearDimension(broken[0]);
            DimFreeSegmentRecords(broken);
            for (uint64_t group : {made, again}) {
                const RebuiltText text = TextOf(group);
                EXPECT_EQ(text.string, value);
                EXPECT_NEAR(text.height / d, h, 1e-9);
                // Within two text heights of the dimension line, between its ends.
                EXPECT_LE(std::fabs(text.origin.y - p1.y) / d, 2 * h);
                EXPECT_GT(text.origin.x, p1.x);
                EXPECT_LT(text.origin.x, p2.x);
            }
        }
        fs::remove(store);
    }
}

}  // namespace
