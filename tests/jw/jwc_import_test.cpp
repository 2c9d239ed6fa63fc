// JWC drawings written field by field with our own JWC writer: the header layout and its
// accessors, the paper and unit from the first list, the element groups with the coordinate
// mapping, the text block, the table points, the name tables, and damaged or short files.
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "host/host_drawing_blocks.h"
#include "host/host_frames.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"
#include "jw/jw_arc.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jwc_fixture.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;
using jwtest::HostView;
using jwtest::JwcFixture;
using jwtest::JwcHeaderFields;
using jwtest::MemoryArchive;
using jwtest::ReportedErrors;

// A comma list of these items.
std::string List(std::initializer_list<std::string> items) {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    return list;
}

// A first list of 31 items: the paper code at 11 and the unit divisor at 30, counts 0.
std::string PaperList(const std::string& paperCode, const std::string& divisor) {
    std::string list;
    for (int i = 0; i < 31; ++i) {
        list += i == 11 ? paperCode : i == 30 ? divisor : "0";
        if (i < 30) list += ",";
    }
    return list;
}

std::string GroupName(uint64_t drawing, int group) {
    char buffer[kHostGroupNameSize];
    HostGetLayerGroupName(drawing, group, buffer);
    return buffer;
}

std::string TextOf(const uint8_t* record) {
    const char* text = hr::Get<const char*>(record, hr::kTextAddress);
    return text ? std::string(text, hr::Get<uint16_t>(record, hr::kCharCount)) : std::string();
}

void ExpectNear(GeoPoint got, GeoPoint expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
}

// Every table of the header at the offset the layout gives it, read back by the accessors. The
// scale marker decides the width of the group scales and so where the flag tables begin.
TEST(JwcHeader, ReadsEveryTableAtItsOffsetForBothScaleForms) {
    struct Case {
        char marker;
        size_t flagsAt, headerSize;
    };
    for (const Case c : {Case{'f', 1861, 2421}, Case{'w', 1829, 2389}}) {
        SCOPED_TRACE(c.marker);
        JwcHeaderFields fields;
        fields.scaleMarker = c.marker;
        fields.pointX[1] = 3.5f;
        fields.pointY[100] = -7.25f;
        fields.pointLayers[100] = 0x3A;
        fields.kindColour[0] = 6;
        fields.kindWidth[10] = 25;
        fields.kindHeight[10] = 30;
        fields.kindSpacing[10] = 5;
        fields.floatScales[0] = 50;
        fields.wordScales[0] = 30;
        fields.groupSecond[0] = 7;
        fields.layerSecond[255] = 8;
        fields.groupShown[3] = 9;
        fields.layerShown[0] = 10;
        fields.groupWriteLayer[15] = 11;
        const JwcFixture file(fields);
        const Bytes& bytes = file.Get();
        ASSERT_EQ(file.HeaderSize(), c.headerSize);
        const size_t offsets[][2] = {{22, BYTE(c.marker)},
                                     {804, 0x00},
                                     {807, 0x40},
                                     {1708, 0x3A},
                                     {1709, 6},
                                     {1751, 25},
                                     {1773, 30},
                                     {1795, 5},
                                     {c.flagsAt, 7},
                                     {c.flagsAt + 16 + 255, 8},
                                     {c.flagsAt + 272 + 3, 9},
                                     {c.flagsAt + 288, 10},
                                     {c.headerSize - 1, 11}};
        for (const auto& [at, value] : offsets) EXPECT_EQ(bytes[at], value) << "byte " << at;

        MemoryArchive archive(bytes);
        CJwHeader header;
        ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
        EXPECT_EQ(archive.Archive().GetRemaining(), 0u);
        EXPECT_EQ(header.GetFormatFlag(), 0);
        EXPECT_EQ(header.IsJwcFloatScale(), c.marker == 'f');
        EXPECT_EQ(header.IsJwcFloatScale() ? header.GetJwcGroupScaleFloat(0) : header.GetJwcGroupScaleWord(0),
                  c.marker == 'f' ? 50.0 : 30.0);
        ExpectNear(header.GetJwcTablePoint(1), {3.5, 0});
        ExpectNear(header.GetJwcTablePoint(100), {0, -7.25});
        EXPECT_EQ(header.GetJwcTablePointLayer(100), 0x3A);
        EXPECT_EQ(header.GetJwcTextKindColor(0), 6);
        EXPECT_DOUBLE_EQ(header.GetJwcTextKindWidth(10), 2.5);
        EXPECT_DOUBLE_EQ(header.GetJwcTextKindHeight(10), 3.0);
        EXPECT_DOUBLE_EQ(header.GetJwcTextKindSpacing(10), 0.5);
        EXPECT_EQ(header.GetJwcGroupSecondFlag(0), 7);
        EXPECT_EQ(header.GetJwcLayerSecondFlag(255), 8);
        EXPECT_EQ(header.GetJwcGroupShownFlag(3), 9);
        EXPECT_EQ(header.GetJwcLayerShownFlag(0), 10);
        EXPECT_EQ(header.GetJwcGroupWriteLayer(15), 11);
        EXPECT_EQ(header.GetJwcIdentification()[39], 0);
        // Out of range: the fallbacks.
        ExpectNear(header.GetJwcTablePoint(101), {0, 0});
        EXPECT_EQ(header.GetJwcTextKindColor(11), 1);
        EXPECT_DOUBLE_EQ(header.GetJwcTextKindHeight(-1), 2.0);
        EXPECT_DOUBLE_EQ(header.GetJwcGroupScaleFloat(16), 1.0);
        EXPECT_EQ(header.GetJwcLayerShownFlag(256), 0);
    }
}

// A float group scale whose host scale no drawing holds (the drawing's for group 0, a group's own
// against group 0's, beyond 1e-9 to 1e9) is reported once and taken as 1, a scale within the
// limits stays, and 0 is taken as 1 without a report.
TEST(JwcHeader, TakesAFloatScaleBeyondWhatADrawingHoldsAs1) {
    const struct {
        float sheet, group;
        double sheetKept, groupKept;
        std::vector<UINT> codes;
    } cases[] = {
        {1e12f, 50, 1, 50, {204}},    // a drawing at 1:1e12
        {50, 1e-12f, 50, 1, {204}},   // a group at 5e13:1 of the sheet
        {50, -20, 50, 1, {204}},      // mirrored
        {1e12f, 1e12f, 1, 1, {204}},  // judged against the sheet's scale as it is taken
        {50, 1e-7f, 50, 1e-7f, {}},   // 5e8:1 of the sheet
        {0, 1e8f, 1, 1e8f, {}},       // the sheet taken as 1:1, and the group judged against it
        {0, 1e10f, 1, 1, {204}},      // the same, beyond
        {50, 0, 50, 1, {}},           // a group the drawing does not use
        {50, -0.0f, 50, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sheet) + " " + std::to_string(c.group));
        JwcHeaderFields fields;
        fields.floatScales[0] = c.sheet;
        fields.floatScales[5] = c.group;
        const JwcFixture file(fields);
        MemoryArchive archive(file.Get());
        ReportedErrors errors;
        CJwHeader header;
        ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
        EXPECT_EQ(header.GetJwcGroupScaleFloat(0), c.sheetKept);
        EXPECT_EQ(header.GetJwcGroupScaleFloat(5), c.groupKept);
        EXPECT_EQ(errors.Codes(), c.codes);
    }
}

// Group 0's scale that is no scale (negative, not finite) or gives a drawing scale beyond 1e-9 to
// 1e9 is reported (204) and taken as 1, as a JWW header's is; the host drawing then is at 1:1. A
// scale of 0 is taken as 1 without a report, in both scale forms, and a sound one stays.
TEST(JwcHeader, TakesAGroup0ScaleADrawingCannotHoldAs1AndSaysSo) {
    const struct {
        char marker;
        float scale;  // a word scale where the marker is 'w'
        double taken;
        std::vector<UINT> codes;
    } cases[] = {
        {'f', 0, 1, {}},        {'f', -1, 1, {204}},     {'f', INFINITY, 1, {204}}, {'f', -INFINITY, 1, {204}},
        {'f', NAN, 1, {204}},   {'f', 1e-10f, 1, {204}},  // a drawing at 1e10:1
        {'f', 1e10f, 1, {204}},                           // a drawing at 1:1e10
        {'f', 50, 50, {}},      {'w', 0, 1, {}},         {'w', 65535, 65535, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.marker) + " " + std::to_string(c.scale));
        JwcHeaderFields fields;
        fields.scaleMarker = c.marker;
        fields.floatScales[0] = c.scale;
        fields.wordScales[0] = c.marker == 'w' ? WORD(c.scale) : 1;
        MemoryArchive archive(JwcFixture(fields).Get());
        ReportedErrors errors;
        CJwHeader header;
        ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
        EXPECT_EQ(c.marker == 'f' ? header.GetJwcGroupScaleFloat(0) : header.GetJwcGroupScaleWord(0), c.taken);
        EXPECT_DOUBLE_EQ(header.GetHostDrawingScale(), 1 / c.taken);
        EXPECT_EQ(errors.Codes(), c.codes);
    }
}

TEST(JwcHeader, TakesTheSignatureInAnyCaseAndRefusesAnyOther) {
    const struct {
        const char* identification;
        int result;
    } cases[] = {{"jw_cad(c)data", 1}, {"JW_CAD(C)DATA", 1}, {"Jw_Cad(c)Data v2", 1},
                 {"jw_cad(c)dat", 0},  {"jw-cad(c)data", 0}, {"JwwData.", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identification);
        hostsim::TestHost host;
        ReportedErrors errors;
        JwcHeaderFields fields;
        fields.identification = c.identification;
        MemoryArchive archive(JwcFixture(fields).Get());
        CJwHeader header;
        header.SetFormatFlag(0);
        EXPECT_EQ(header.ReadJwc(archive.Archive()), c.result);
        EXPECT_EQ(errors.Codes(), c.result ? std::vector<UINT>{} : std::vector<UINT>{103});
    }
}

// Fixed-width texts end at their first zero byte; the comma lists drop their empty items.
TEST(JwcHeader, CutsFixedTextsAtTheirFirstZeroAndDropsEmptyListItems) {
    JwcHeaderFields fields;
    fields.memo = std::string("plan\0old", 8);
    fields.text = std::string(96, 'x');
    fields.firstList = "12,,7";
    fields.secondList = std::string("a,b\0,c", 6);
    fields.thirdList = ",,a:10,,b:1A,";
    MemoryArchive archive(JwcFixture(fields).Get());
    CJwHeader header;
    ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
    EXPECT_STREQ(header.GetMemo(), "plan");
    EXPECT_EQ(header.GetJwcText().GetLength(), 96);
    EXPECT_EQ(header.GetJwcFirstListSize(), 2);
    EXPECT_EQ(header.GetJwcLineCount(), 12);
    EXPECT_EQ(header.GetJwcArcCount(), 7);
    EXPECT_EQ(header.GetJwcTextCount(), 0);
    EXPECT_FALSE(header.HasJwcPointCounts());
    EXPECT_EQ(header.GetJwcSecondList().size(), 2u);
    EXPECT_STREQ(header.GetJwcTextBlockItem(0), "a:10");
    EXPECT_STREQ(header.GetJwcTextBlockItem(1), "b:1A");
    EXPECT_STREQ(header.GetJwcTextBlockItem(2), "");
}

// The paper from item 11 and the unit from item 30; a missing or refused code leaves the paper
// of a new header (code 0, 1189 x 841) and the unit 1.
TEST(JwcHeader, TakesPaperAndUnitFromTheFirstList) {
    const struct {
        std::string list;
        double width, height, unit;
    } cases[] = {
        {PaperList("3", "0"), 420, 297, 420.0 / 518},
        {PaperList("3", "420"), 420, 297, 1.0},
        {PaperList("3", "-5"), 420, 297, 420.0 / 518},
        {PaperList("3", "0").substr(0, PaperList("3", "0").rfind(',')), 420, 297, 420.0 / 518},
        {PaperList("8", "1682"), 1682, 1189, 1.0},
        {PaperList("6", "420"), 1189, 841, 1.0},
        {PaperList("-1", "420"), 1189, 841, 1.0},
        {PaperList("15", "420"), 1189, 841, 1.0},
        {"0,0,0,0,0,0,0,0,0,0,0", 1189, 841, 1.0},
        {"", 1189, 841, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        JwcHeaderFields fields;
        fields.firstList = c.list;
        MemoryArchive archive(JwcFixture(fields).Get());
        CJwHeader header;
        ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
        EXPECT_EQ(header.GetPaperWidth(), c.width);
        EXPECT_EQ(header.GetPaperHeight(), c.height);
        EXPECT_DOUBLE_EQ(header.GetJwcUnit(), c.unit);
    }
}

// A16.16 angle: the high word whole degrees, the low word the fraction.
TEST(JwcRecords, ReadsTheFixedPointAnglesOfAnArcRecord) {
    jwtest::ByteBuilder record;
    record.Float(1).Float(2).Float(3).Word(5000).Dword(0x00B48000).Dword(0x0168'0000).Dword(0x0000'4000);
    record.Byte(2).Byte(3).Byte(0x21).Byte(0).Byte(0).Byte(0);
    MemoryArchive archive(record.Get());
    CJwArc arc;
    ASSERT_EQ(arc.Load(&archive.Archive(), kJwFormatJwc), 1);
    EXPECT_DOUBLE_EQ(arc.GetJwcStart(), 180.5);
    EXPECT_DOUBLE_EQ(arc.GetJwcEnd(), 360.0);
    EXPECT_DOUBLE_EQ(arc.GetJwcTilt(), 0.25);
    EXPECT_DOUBLE_EQ(arc.GetFlatness(), 0.5);
    EXPECT_EQ(arc.GetLayerGroup(), 2);
    EXPECT_EQ(arc.GetLayer(), 1);
    EXPECT_EQ(archive.Archive().GetRemaining(), 0u);
}

// The JWC text record takes size and colour from its text kind and its direction from the base
// line; the direction word's bit 5 makes it vertical.
TEST(JwcRecords, ATextTakesItsKindFromTheHeaderAndItsDirectionFromTheBaseLine) {
    JwcHeaderFields fields;
    fields.kindColour[4] = 5;
    fields.kindWidth[4] = 35;
    fields.kindHeight[4] = 40;
    fields.kindSpacing[4] = 3;
    MemoryArchive headerBytes(JwcFixture(fields).Get());
    CJwHeader header;
    ASSERT_EQ(header.ReadJwc(headerBytes.Archive()), 1);
    const struct {
        WORD direction;
        int vertical;
        BYTE alignment;
        GeoPoint dir;
    } cases[] = {{0, 0, 3, {0, 1}}, {0x20, 1, 1, {-1, 0}}, {0x01, 0, 3, {0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        jwtest::ByteBuilder record;
        record.Float(10).Float(20).Float(10).Float(30).Word(0x44).Word(0).Byte(4).Byte(0x52).Word(c.direction);
        MemoryArchive archive(record.Get());
        CJwString text;
        ASSERT_EQ(text.LoadJwc(&archive.Archive(), &header), 1);
        EXPECT_EQ(text.GetTextPosition(), 0x44);
        EXPECT_DOUBLE_EQ(text.GetCharWidth(), 3.5);
        EXPECT_DOUBLE_EQ(text.GetCharHeight(), 4.0);
        EXPECT_DOUBLE_EQ(text.GetSpacing(), 0.3);
        EXPECT_EQ(text.GetPenColour(), 5);
        EXPECT_EQ(text.GetLayerGroup(), 5);
        EXPECT_EQ(text.GetLayer(), 2);
        EXPECT_EQ(text.GetVerticalFlag(), c.vertical);
        EXPECT_EQ(text.GetHostAlignment(), c.alignment);
        EXPECT_NEAR(text.GetDirectionX(), c.dir.x, 1e-12);
        EXPECT_NEAR(text.GetDirectionY(), c.dir.y, 1e-12);
        EXPECT_EQ(text.GetOriginX(), 10);
        EXPECT_EQ(text.GetOriginY(), 20);
        EXPECT_STREQ(text.GetFontName(), CJwString::JwcFontName());
    }
    jwtest::ByteBuilder record;
    record.Float(0).Float(0).Float(1).Float(0).Word(0).Word(0).Byte(0).Byte(0).Word(0);
    MemoryArchive archive(record.Get());
    CJwString text;
    EXPECT_EQ(text.LoadJwc(&archive.Archive(), nullptr), 0) << "no header";
    EXPECT_EQ(archive.Archive().GetRemaining(), 0u) << "the record is read all the same";
}

// Group and layer states from their shown and second-state flags; each group's write layer is
// the layer of state 3.
TEST(JwcLayers, TakeTheirStatesFromTheFlagTablesAndTheWriteLayer) {
    JwcHeaderFields fields;
    fields.firstList = List({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "37"});
    const struct {
        BYTE shown, second;
        int state;
    } cases[] = {{1, 1, 2}, {1, 0, 1}, {0, 0, 0}, {0, 1, 0}};
    for (int g = 0; g < 4; ++g) {
        fields.groupShown[g] = cases[g].shown;
        fields.groupSecond[g] = cases[g].second;
        fields.layerShown[g * 16 + 1] = cases[g].shown;
        fields.layerSecond[g * 16 + 1] = cases[g].second;
        fields.groupWriteLayer[g] = 5;
    }
    fields.floatScales[2] = 0;
    fields.floatScales[3] = 20;
    MemoryArchive archive(JwcFixture(fields).Get());
    CJwHeader header;
    ASSERT_EQ(header.ReadJwc(archive.Archive()), 1);
    CJwLayer layers;
    layers.SetFormatFlag(0);
    layers.LoadFromHeader(header);
    EXPECT_EQ(layers.GetCurrentLayer(), 37);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(layers.Groups().GetState(g), cases[g].state);
        EXPECT_EQ(layers.Layers().GetState(g, 1), cases[g].state);
        EXPECT_EQ(layers.Layers().GetState(g, 5), 3);
        EXPECT_EQ(layers.Groups().GetWriteLayer(g), 5);
    }
    EXPECT_DOUBLE_EQ(layers.GetGroupScale(2), 1.0);
    EXPECT_DOUBLE_EQ(layers.GetGroupScale(3), 20.0);
}

// "12,,7": twelve lines, seven arcs and no text group; the name tables follow the arcs. Arcs of
// flatness 1 become circles or circular arcs, others ellipses or elliptic arcs.
TEST(JwcImport, ReadsTheGroupsTheFirstListCountsAndTheNamesAfterThem) {
    hostsim::TestHost host;
    ReportedErrors errors;
    JwcHeaderFields fields;
    fields.firstList = "12,,7";
    JwcFixture file(fields);
    for (int i = 0; i < 12; ++i) file.Line(float(i), 0, float(i), 10);
    for (int i = 0; i < 4; ++i) file.Arc(50, 50, float(i + 1), 10000, 0, 360u << 16);
    file.Arc(50, 50, 9, 10000, 0, 90u << 16);
    file.Arc(50, 50, 9, 9990, 0, 360u << 16);
    file.Arc(50, 50, 9, 5000, 0, 90u << 16);
    std::array<std::string, 16> groups{};
    groups[0] = "Plan";
    file.Names({}, groups);
    ASSERT_EQ(jwtest::ImportJwcBytes(file.Get()), 1);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{});
    HostView view{host.Host()};
    EXPECT_EQ(view.CountOfType(hr::kLine), 12u);
    EXPECT_EQ(view.CountOfType(hr::kCircle), 4u);
    EXPECT_EQ(view.CountOfType(hr::kArc), 1u);
    EXPECT_EQ(view.CountOfType(hr::kEllipse), 1u);
    EXPECT_EQ(view.CountOfType(hr::kEllipticArc), 1u);
    EXPECT_EQ(GroupName(host->Drawings().Current(), 0), "Plan");
}

// On A3 without item 30 the unit is 420 / 518: (259, 0) lands at (0, -148.5); radii scale too.
TEST(JwcImport, MapsPointsAndRadiiOntoThePaperCentre) {
    hostsim::TestHost host;
    JwcHeaderFields fields;
    std::string list = PaperList("3", "0");
    list.replace(0, 7, "1,1,0,1");  // counts: a line, an arc, no text, a point
    fields.firstList = list.substr(0, list.rfind(','));
    JwcFixture file(fields);
    file.Line(259, 0, 518, 0).Arc(259, 0, 518, 10000, 0, 360u << 16).Point(259, 0).Names();
    ASSERT_EQ(jwtest::ImportJwcBytes(file.Get()), 1);
    HostView view{host.Host()};
    std::set<uint16_t> seen;
    for (uint64_t e : view.Entities()) {
        seen.insert(view.Type(e));
        switch (view.Type(e)) {
            case hr::kLine:
                ExpectNear(view.Point(e, hr::kLineStart), {0, -148.5});
                ExpectNear(view.Point(e, hr::kLineEnd), {210, -148.5});
                break;
            case hr::kCircle:
                ExpectNear(view.Point(e, hr::kCentre), {0, -148.5});
                EXPECT_NEAR(hr::Double(host->Entities().Record(e), hr::kRadius), 420, 1e-9);
                break;
            case hr::kPoint:
                ExpectNear(view.Point(e, hr::kPointAt), {0, -148.5});
                break;
            default:
                ADD_FAILURE() << "type " << view.Type(e);
        }
    }
    EXPECT_EQ(seen, (std::set<uint16_t>{hr::kLine, hr::kCircle, hr::kPoint}));
}

// The text block "a:10", "b:1A" holds 10 bytes; each text is taken from its position up to a
// zero byte. A position outside the block drops its text with a report, and a block whose end
// is not above its start drops them all; the name tables follow the block in either case.
TEST(JwcImport, TakesTextsFromTheTextBlockAndDropsThoseOutsideIt) {
    const struct {
        const char* third;
        std::string block;
        std::vector<std::string> texts;
        size_t reports;
    } cases[] = {
        {"a:10,b:1A", std::string("ABCD\0xy^m\0", 10), {"ABCD", "xy"}, 2},
        {"a:1A,b:10", "", {}, 4},
        {"a:10,b:10", "", {}, 4},
        {"a:10", "", {}, 0},
        {"a,b:1A", "", {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.third);
        hostsim::TestHost host;
        ReportedErrors errors;
        JwcHeaderFields fields;
        fields.firstList = "0,0,4";
        fields.thirdList = c.third;
        fields.kindHeight[0] = 30;
        JwcFixture file(fields);
        file.Text(0, 0, 10, 0, 0x10).Text(0, 5, 10, 5, 0x15).Text(0, 9, 10, 9, 0x1A).Text(0, 9, 10, 9, 0x0F);
        std::array<std::string, 16> groups{};
        groups[0] = "Plan";
        file.Raw(c.block).Names({}, groups);
        ASSERT_EQ(jwtest::ImportJwcBytes(file.Get()), 1);
        HostView view{host.Host()};
        std::vector<std::string> texts;
        for (uint64_t e : view.Entities()) {
            const uint8_t* record = host->Entities().Record(e);
            ASSERT_EQ(view.Type(e), hr::kText);
            EXPECT_DOUBLE_EQ(hr::Double(record, hr::kHeight), 3.0);
            texts.push_back(TextOf(record));
        }
        EXPECT_EQ(texts, c.texts);
        const std::vector<UINT> codes = errors.Codes();
        EXPECT_EQ(codes.empty() ? 0u : 1u, c.reports ? 1u : 0u);
        if (c.reports) {
            EXPECT_EQ(codes, std::vector<UINT>{210});
        }
        EXPECT_EQ(GroupName(host->Drawings().Current(), 0), "Plan") << "the names follow at their place";
    }
}

// Table points are built from the header's point table, entry n + 1 for point n; only points
// 0 to 100 exist, the last one at the table's corner (0, 0) on layer 0.
TEST(JwcImport, BuildsTheTablePointsFromTheHeader) {
    const struct {
        const char* count;
        size_t points;
    } cases[] = {{"2", 2}, {"500", 101}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        hostsim::TestHost host;
        JwcHeaderFields fields;
        fields.firstList = List({"0", "0", "0", "0", c.count});
        fields.pointX[1] = 600;
        fields.pointY[1] = 421;
        fields.pointX[2] = 10;
        JwcFixture file(fields);
        file.Names();
        ASSERT_EQ(jwtest::ImportJwcBytes(file.Get()), 1);
        HostView view{host.Host()};
        const auto entities = view.Entities();
        ASSERT_EQ(entities.size(), c.points);
        if (c.points == 0) continue;
        ExpectNear(view.Point(entities[0], hr::kPointAt), {600 - 594.5, 421 - 420.5});
        ExpectNear(view.Point(entities[1], hr::kPointAt), {10 - 594.5, -420.5});
        if (c.points == 101) ExpectNear(view.Point(entities.back(), hr::kPointAt), {-594.5, -420.5});
    }
}

// The names are applied once more after the elements, and made unique again.
TEST(JwcImport, NamesAppliedASecondTimeStayUnique) {
    hostsim::TestHost host;
    JwcFixture file;
    std::array<std::string, 256> layers{};
    layers[1 * 16 + 4] = "Plan";
    layers[3 * 16 + 0] = "Wall";
    layers[3 * 16 + 1] = "Wall0123456";
    std::array<std::string, 16> groups{};
    groups[0] = "Plan";
    groups[1] = "Plan";
    groups[2] = std::string("Site\0old", 8);
    file.Names(layers, groups);
    ASSERT_EQ(jwtest::ImportJwcBytes(file.Get()), 1);
    const uint64_t drawing = host->Drawings().Current();
    auto block = std::make_unique<HostLayerSettingsBlock>();
    HostReadLayerSettings(block.get());
    EXPECT_EQ(GroupName(drawing, 0), "Plan");
    EXPECT_EQ(GroupName(drawing, 1), "Plan_1");
    EXPECT_EQ(GroupName(drawing, 2), "Site");
    EXPECT_STREQ(block->names[1 * 16 + 4], "Plan_2");
    EXPECT_STREQ(block->names[3 * 16 + 0], "Wall");
    EXPECT_STREQ(block->names[3 * 16 + 1], "Wall0123") << "at most 8 bytes";
}

// A count that cannot fit in what remains ends the file with 101 before anything is read.
TEST(JwcImport, RefusesCountsLargerThanTheFile) {
    for (const char* list : {"99999999", "0,99999999", "0,0,99999999", "0,0,0,99999999", "2147483647,1"}) {
        SCOPED_TRACE(list);
        hostsim::TestHost host;
        JwcHeaderFields fields;
        fields.firstList = list;
        JwcFixture file(fields);
        file.Names();
        EXPECT_EQ(jwtest::ImportJwcBytes(file.Get()), 101);
        EXPECT_EQ(HostView{host.Host()}.Entities().size(), 0u);
    }
    // A text block larger than what remains.
    hostsim::TestHost host;
    JwcHeaderFields fields;
    fields.firstList = "0,0,1";
    fields.thirdList = "a:0,b:FFFFFFFF";
    JwcFixture file(fields);
    file.Text(0, 0, 1, 0, 0).Names();
    EXPECT_EQ(jwtest::ImportJwcBytes(file.Get()), 101);
}

// Every cut of a complete drawing, at a spread of offsets through the header, each group, the
// text block and the name tables, ends with 101.
TEST(JwcImport, EveryTruncationEndsWith101) {
    JwcHeaderFields fields;
    fields.firstList = "2,2,2,2,3";
    fields.thirdList = "a:0,b:8";
    JwcFixture file(fields);
    file.Line(0, 0, 1, 1).Line(0, 0, 2, 2);
    file.Arc(5, 5, 1, 10000, 0, 90u << 16).Arc(5, 5, 2, 5000, 0, 360u << 16);
    file.Text(0, 0, 1, 0, 0).Text(0, 0, 1, 0, 4).Raw(std::string("ab\0\0cd\0\0", 8));
    file.Point(1, 1).Point(2, 2).Names();
    const Bytes whole = file.Get();
    {
        hostsim::TestHost host;
        ASSERT_EQ(jwtest::ImportJwcBytes(whole), 1);
        EXPECT_EQ(HostView{host.Host()}.Entities().size(), 11u);
    }
    std::vector<size_t> cuts;
    for (size_t at = 0; at < whole.size(); at += 97) cuts.push_back(at);
    for (size_t at = file.HeaderSize() - 2; at < file.HeaderSize() + 150; at += 5) cuts.push_back(at);
    cuts.push_back(whole.size() - 1);
    for (size_t at : cuts) {
        SCOPED_TRACE(at);
        hostsim::TestHost host;
        EXPECT_EQ(jwtest::ImportJwcBytes(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(at))), 101);
    }
}

}  // namespace
