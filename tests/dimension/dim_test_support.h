// A substitute host with one current drawing for the dimension tests, a folder of the test's own
// that holds the dimension attribute file and the system data folder, every area of the dimension
// code in its state at load before and after each test, and helpers to set the host's current
// dimension attribute blocks, to make entities and dimension groups in the drawing and to read
// them back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attributes_state.h"
#include "dimension/commands/dim_commands_state.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/generate/dim_generate_state.h"
#include "dimension/generate/dim_primitive.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_frame_lines.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_text.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_region.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_input.h"
#include "hostsim/test_host.h"

// A generated record `b` is record `a` of the same generation on a drawing `factor` times as large
// (moved by `shift`): its points grown by the factor, the same type and angles, and the text at the
// same paper height.
inline void ExpectGrown(const DimPrimitive& a, const DimPrimitive& b, double factor, GeoPoint shift = {}) {
    ASSERT_EQ(a.type, b.type);
    const auto grown = [&](GeoPoint p, GeoPoint q) {
        EXPECT_NEAR(q.x - shift.x, factor * p.x, 1e-9 * factor * (1 + std::fabs(p.x)));
        EXPECT_NEAR(q.y - shift.y, factor * p.y, 1e-9 * factor * (1 + std::fabs(p.y)));
    };
    if (a.type == host_record::kText) {
        grown(a.basePoint, b.basePoint);
        EXPECT_EQ(b.height, a.height);
        EXPECT_NEAR(b.angle, a.angle, 1e-9);
    } else if (a.type == host_record::kArc || a.type == 10) {
        grown(a.centre, b.centre);
        EXPECT_NEAR(b.radius, factor * a.radius, 1e-9 * factor * (1 + a.radius));
    } else {
        grown(a.start, b.start);
        grown(a.end, b.end);
    }
}

// Every area of the dimension code back in its state at load: a test starts without the switches,
// lists and records an earlier test of the same program left behind, and leaves none behind.
inline void DimResetModules() {
    DimResetAttributesModule();
    DimResetCommandsModule();
    DimResetGenerateModule();
    DimResetPartsModule();
    DimResetRebuildModule();
    DimResetSearchModule();
    DimResetTextModule();
    DimResetToleranceModule();
}

class DimTest : public ::testing::Test {
protected:
    DimTest() {
        DimResetModules();
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("xandrel-dim-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root_);
        drawing = host->Drawings().Create("dim");
        host->Settings().SetSystem("CONFIG", "DIMATTRFILE", AttributeFile());
        host->Settings().UseFolders((root_ / "home").string(), "sysdata");
    }
    ~DimTest() override {
        DimResetModules();
        std::filesystem::remove_all(root_);
    }

    std::string AttributeFile() const { return (root_ / "dimattr.ini").string(); }
    std::filesystem::path SystemData(const std::string& name) const { return root_ / "home" / "sysdata" / name; }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    hostsim::SimSettings& Settings() { return host->Settings(); }
    hostsim::SimDrawing& Drawing() { return *host->Drawings().Find(drawing); }
    // The host's current attribute blocks, as the host keeps them (lengths in drawing units).
    uint8_t* HostBlock144() { return reinterpret_cast<uint8_t*>(&Settings().dimText); }
    uint8_t* HostBlock102() { return Settings().dimStyle.data(); }
    uint8_t* HostBlock228() { return Settings().dimLengths.data(); }

    // A complete entity of the drawing from a 228-byte record of the given type.
    uint64_t NewEntity(uint8_t* record) {
        auto& store = host.Host().Entities();
        const uint64_t entity = store.Create(drawing, record, kHostEntityRecordBytes);
        store.Find(entity)->complete = true;
        return entity;
    }
    uint64_t NewLine(GeoPoint start, GeoPoint end, uint16_t kind = 0, uint8_t startEnd = 0, uint8_t endEnd = 0) {
        uint8_t record[kHostEntityRecordBytes] = {};
        host_record::Set<uint16_t>(record, host_record::kType, host_record::kLine);
        host_record::Set<uint16_t>(record, host_record::kKind, kind);
        host_record::SetPoint(record, host_record::kLineStart, start);
        host_record::SetPoint(record, host_record::kLineEnd, end);
        record[host_record::kStartLineEnd] = startEnd;
        record[host_record::kEndLineEnd] = endEnd;
        return NewEntity(record);
    }
    // A circle, or an arc from the direction `from` to `to` (radians).
    uint64_t NewCircle(GeoPoint centre, double radius, uint16_t type = host_record::kCircle, double from = 0,
                       double to = 0) {
        uint8_t record[kHostEntityRecordBytes] = {};
        host_record::Set<uint16_t>(record, host_record::kType, type);
        host_record::SetPoint(record, host_record::kCentre, centre);
        host_record::Set<double>(record, host_record::kRadius, radius);
        host_record::SetPoint(record, host_record::kArcStartCos, {std::cos(from), std::sin(from)});
        host_record::SetPoint(record, host_record::kArcEndCos, {std::cos(to), std::sin(to)});
        return NewEntity(record);
    }
    // The host's search tolerance of the drawing (the double at byte 12 of its block 2111).
    void SetSearchTolerance(double t) { std::memcpy(Drawing().blocks[0].data() + 12, &t, sizeof t); }
    // The user's answers to the host's questions, as lines of an input script.
    void Answers(const std::string& script) {
        std::string error;
        ASSERT_TRUE(hostsim::ParseInputScript(script, &Script(), &error)) << error;
    }
    std::deque<hostsim::SimInputStep>& Script() { return hostsim::InteractionOf(host.Host()).script; }
    // The terminator bytes of a line, start and end.
    using LineEnds = std::pair<uint8_t, uint8_t>;
    LineEnds Ends(uint64_t line) {
        const uint8_t* record = host->Entities().Record(line);
        return {record[host_record::kStartLineEnd], record[host_record::kEndLineEnd]};
    }

    uint64_t NewText(const char* text, uint16_t kind, GeoPoint origin = {0, 0}, GeoPoint direction = {1, 0}) {
        using namespace host_record;
        uint8_t record[kHostEntityRecordBytes] = {};
        Set<uint16_t>(record, kType, kText);
        Set<uint16_t>(record, kKind, kind);
        Set<double>(record, kHeight, 2);
        Set<double>(record, kWidthFactor, 1);
        SetPoint(record, kBaseCos, direction);
        SetPoint(record, kOrigin, origin);
        Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
        SetText(record, text);
        return HostAddEntity(record);
    }
    // The header words a test gives a group or composite; every other byte of the header is zero.
    struct HeaderWords {
        uint16_t kind = 0;
        uint16_t dimensionType = 0;
        uint16_t subType = 0;
        uint16_t unit = 0;     // the angle unit code
        uint16_t variant = 0;  // the layout variant
        uint16_t precision = 0;
    };
    // A group (or, with kHostCompositeType, a composite) of the members with the header words.
    uint64_t MakeGroup(const std::vector<uint64_t>& members, const HeaderWords& words, uint16_t type = kHostGroupType) {
        using namespace dim_group_header;
        const uint64_t list = HostCreateEntityList();
        for (uint64_t m : members) HostAppendToList(list, m);
        uint8_t header[kHostCompositeRecordBytes] = {};  // room for either record
        host_record::Set<uint16_t>(header, kKind, words.kind);
        host_record::Set<uint16_t>(header, kDimensionType, words.dimensionType);
        host_record::Set<uint16_t>(header, kSubtype, words.subType);
        host_record::Set<uint16_t>(header, kUnit, words.unit);
        host_record::Set<uint16_t>(header, kVariant, words.variant);
        host_record::Set<uint16_t>(header, kPrecision, words.precision);
        const uint64_t group = type == kHostGroupType ? HostMakeGroup(header, list) : HostMakeComposite(header, list);
        HostFreeEntityList(list);
        return group;
    }
    // A group (or composite) of the members whose header word at byte 34 is `subType`.
    uint64_t Group(const std::vector<uint64_t>& members, uint16_t subType, uint16_t type = kHostGroupType) {
        return MakeGroup(members, {.subType = subType}, type);
    }
    // The corners of a text as the geometry library computes them: start-top, start-base, end-base,
    // end-top.
    using Corners = std::array<GeoPoint, 4>;
    static Corners TextCorners(uint64_t text) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(text, 0, record);
        GeoUpdateTextFrame(record);
        Corners c;
        GeoTextEntityCorners(record, &c[0], &c[1], &c[2], &c[3]);
        return c;
    }

    // The data of a named attribute as the host keeps it; "<none>" when it keeps nothing.
    static std::string Stored(uint16_t kind, uint64_t owner, uint32_t id, const char* name) {
        const HostExtAttrRecord request = HostMakeExtAttrRecord(id, name);
        const HostExtAttrResult result = HostGetExtAttr(kind, owner, &request);
        if (result.count <= 0) return "<none>";
        HostExtAttrRecord stored;
        std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
        return std::string(reinterpret_cast<const char*>(stored.data), static_cast<size_t>(stored.length));
    }
    // The members of a group in their order, and the record the host keeps for an entity.
    std::vector<uint64_t> Members(uint64_t group) {
        std::vector<uint64_t> members;
        HostMemberWalk walk(group);
        for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) members.push_back(m);
        return members;
    }
    const uint8_t* Stored(uint64_t entity) { return host->Entities().Record(entity); }
    // The start points of an owner's mask loop as the host keeps them, and the kinds of its items
    // when asked.
    static std::vector<GeoPoint> MaskLoop(uint64_t owner, std::vector<int16_t>* kinds = nullptr) {
        std::vector<GeoPoint> points;
        const uint64_t loop = HostGetRegionLoopC0(owner, 0);
        for (uint16_t i = 0; i < HostRegionLoopItemCount(loop); ++i) {
            GeoPoint start{};
            HostRegionLoopItem item{};
            HostReadRegionLoopItem(loop, i, &start, &item);
            points.push_back(start);
            if (kinds != nullptr) kinds->push_back(item.kind);
        }
        return points;
    }
    // The frame lines (kind 399) among a group's members, in their order, and the group's last text.
    std::vector<uint64_t> FrameLinesOfGroup(uint64_t group, uint64_t* text) {
        std::vector<uint64_t> frames;
        *text = 0;
        for (uint64_t m : Members(group)) {
            const uint8_t* r = Stored(m);
            const uint16_t type = host_record::Get<uint16_t>(r, host_record::kType);
            if (type == host_record::kText) *text = m;
            if (type == host_record::kLine && host_record::Get<uint16_t>(r, host_record::kKind) == kDimFrameLineKind)
                frames.push_back(m);
        }
        return frames;
    }

    hostsim::TestHost host;
    uint64_t drawing = 0;

private:
    std::filesystem::path root_;
};
