// The element section as the export writes it, byte by byte: its two counted lists, class tags,
// block inserts and definitions made from host composites (nested ones first), the member count
// of a definition as really written, splines as chords, the entities the writer refuses, and
// symbol references as blocks of their figures whose inserts place them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/export_run.h"
#include "conversion/extr_cmd_dll.h"
#include "fill/symbol.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_style_tables.h"
#include "host/host_drawings.h"
#include "hostsim/sim_symbols.h"
#include "hostsim/test_host.h"
#include "jw/jw_element.h"
#include "jw/jw_run_link.h"
#include "jw_test_support.h"

namespace {

namespace hr = host_record;
using jwtest::ByteBuilder;
using jwtest::Bytes;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

// A section written from the export list of a host drawing the test fills, into a memory file.
class ElementWriteTest : public testing::Test {
protected:
    void SetUp() override {
        Win32UseManualClock(&kClockStart);
        previous_ = ConvGetApp();
        ConvSetApp(&app_);
        app_.SetMode(1);
        app_.SetImportRun(0);
        host_->Drawings().Create("drawing");
        host_->Attributes().entity[4] = 0;  // solid lines
        app_.NewExportList();
        analysis_.Pens().BuildFromHost(analysis_.Header());
        element_.SetHeader(&analysis_.Header());
        element_.SetLayer(&analysis_.Layer());
        element_.SetPenTable(&analysis_.Pens());
        element_.SetImage(&images_);
    }
    void TearDown() override {
        app_.FreeExportList();
        ConvSetApp(previous_);
        Win32UseRealClock();
    }

    // A solid line of colour 3 and width 1 on layer 0.
    static uint64_t Line(double x0, double y0, double x1, double y1, uint16_t kind = 0) {
        HostEntityRecord record{};
        HostBuildLineRecord({x0, y0}, {x1, y1}, record.bytes);
        hr::Set<uint16_t>(record.bytes, hr::kColour, 3);
        hr::Set<uint8_t>(record.bytes, hr::kLineType, 0);
        hr::Set<uint8_t>(record.bytes, hr::kLineWidth, 1);
        hr::Set<uint16_t>(record.bytes, hr::kLayer, 0);
        hr::Set<uint16_t>(record.bytes, hr::kKind, kind);
        return HostAddEntity(record.bytes);
    }
    // Changes a double of an entity's record in place (a handle is its record's address).
    static uint64_t Poke(uint64_t entity, size_t offset, double value) {
        hr::Set<double>(reinterpret_cast<void*>(entity), offset, value);
        return entity;
    }
    // A quadratic spline of three control points from (0, 0) to (10, 0).
    static uint64_t Spline() {
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        const GeoPoint points[3] = {{0, 0}, {5, 5}, {10, 0}};
        return HostAddSpline(-1, 2, 6, 3, 1, 0, 0, 0, 0, knots, nullptr, points);
    }
    static uint64_t Composite(const std::vector<uint64_t>& members) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t m : members) HostAppendToList(list, m);
        HostEntityRecord record{};
        const uint64_t composite = HostMakeComposite(record.bytes, list);
        HostFreeEntityList(list);
        return composite;
    }
    // A host group (type 22) whose first body word is given.
    static uint64_t Group(const std::vector<uint64_t>& members, uint16_t firstWord) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t m : members) HostAppendToList(list, m);
        HostEntityRecord record{};
        hr::Set<uint16_t>(record.bytes, hr::kHeaderBytes, firstWord);
        const uint64_t group = HostMakeGroup(record.bytes, list);
        HostFreeEntityList(list);
        return group;
    }
    void Export(const std::vector<uint64_t>& entities) {
        for (uint64_t e : entities) HostAppendToList(*app_.GetExportList(), e);
    }
    Bytes Section() {
        return jwtest::StoreBytes([this](CFile& file) { result_ = element_.WriteJww(file); });
    }

    // The JW pens a host colour, width and line type become, asked of a table of their own.
    struct Pens {
        unsigned colour, width, style;
    };
    static Pens ExpectedPens(int colour, int width, int lineType) {
        PenConversionTable reference;
        CJwHeader header;
        CMemFile file;
        reference.BuildFromHost(header);
        const int jwColour = reference.GetJwColor(colour);
        return {unsigned(jwColour), unsigned(reference.GetJwWidth(jwColour, width)),
                unsigned(reference.GetJwLineType(file, header, lineType))};
    }
    static ByteBuilder& LineRecord(ByteBuilder& b, double x0, double y0, double x1, double y1, int32_t group = 0) {
        const Pens p = ExpectedPens(3, 1, 0);
        return b.Common(group, p.style, p.colour, p.width, 0, 0, 0).Double(x0).Double(y0).Double(x1).Double(y1);
    }
    // Inserts and definitions carry pen style 65 (members keep their layers) and the element's
    // own colour 1 and width 0.
    static ByteBuilder& CompositeCommon(ByteBuilder& b) { return b.Common(0, 65, 1, 0, 0, 0, 0); }
    static ByteBuilder& Insert(ByteBuilder& b, int32_t number) {
        return CompositeCommon(b).Double(0).Double(0).Double(1).Double(1).Double(0).Long(number);
    }
    static ByteBuilder& Definition(ByteBuilder& b, int32_t number, const std::string& name, uint32_t members) {
        const auto stamp = uint32_t(uint64_t(CTime::GetCurrentTime().GetTime()));
        return Count(CompositeCommon(b).Long(number).Long(1).Dword(stamp).ShortString(name), members);
    }
    static ByteBuilder& NewClass(ByteBuilder& b, const std::string& name) {
        return b.Word(0xFFFF).Word(700).Word(unsigned(name.size())).Text(name);
    }
    // The class library's count form: a WORD below 0xFFFF.
    static ByteBuilder& Count(ByteBuilder& b, uint32_t count) {
        return count < 0xFFFF ? b.Word(count) : b.Word(0xFFFF).Dword(count);
    }
    // A main list of one insert, then the definition count and KVN_GROUP_0's definition record.
    static ByteBuilder& OneInsertThenFirstDefinition(ByteBuilder& b, int32_t insert, uint32_t definitions,
                                                     uint32_t members) {
        Insert(NewClass(Count(b, 1), "CDataBlock"), insert);
        return Definition(NewClass(Count(b, definitions), "CDataList"), 0, "KVN_GROUP_0", members);
    }

    hostsim::TestHost host_;
    CExtrCmdDLL app_;
    CExtrCmdDLL* previous_ = nullptr;
    CKorvanDataAnalysis analysis_;
    JwImageStringList images_;
    CJwElement element_;
    int result_ = -1;
};

TEST_F(ElementWriteTest, AnEmptyExportListGivesTwoEmptyLists) {
    EXPECT_EQ(Section(), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(result_, 1);
}

TEST_F(ElementWriteTest, TwoLinesAndAGroupOfThreeGiveTheInsertAndItsDefinition) {
    const uint64_t group = Composite({Line(0, 10, 1, 10), Line(0, 11, 1, 11), Line(0, 12, 1, 12)});
    Export({Line(0, 0, 10, 0), Line(0, 5, 10, 5), group});
    ByteBuilder b;
    Count(b, 3);
    LineRecord(NewClass(b, "CDataSen"), 0, 0, 10, 0);
    LineRecord(b.Word(0x8001), 0, 5, 10, 5);
    Insert(NewClass(b, "CDataBlock"), 0);
    Count(b, 1);
    Definition(NewClass(b, "CDataList"), 0, "KVN_GROUP_0", 3);
    for (double y : {10, 11, 12}) LineRecord(b.Word(0x8001), 0, y, 1, y);
    EXPECT_EQ(Section(), b.Get());
    EXPECT_EQ(result_, 1);
}

TEST_F(ElementWriteTest, ANestedGroupIsDefinedFirstAndStandsAsAnInsertInItsEnclosingOne) {
    const uint64_t inner = Composite({Line(0, 0, 1, 0), Line(0, 1, 1, 1), Line(0, 2, 1, 2)});
    Export({Composite({Line(5, 5, 6, 6), inner})});
    ByteBuilder b;
    OneInsertThenFirstDefinition(b, 1, 2, 3);
    LineRecord(NewClass(b, "CDataSen"), 0, 0, 1, 0);
    for (double y : {1, 2}) LineRecord(b.Word(0x8005), 0, y, 1, y);
    Definition(b.Word(0x8003), 1, "KVN_GROUP_1", 2);
    LineRecord(b.Word(0x8005), 5, 5, 6, 6);
    Insert(b.Word(0x8001), 0);
    EXPECT_EQ(Section(), b.Get());
}

// A group built from a JW block is defined under the block's whole name; one without goes on
// with the numbered names.
TEST_F(ElementWriteTest, AGroupReadFromABlockKeepsTheBlocksWholeName) {
    const uint64_t named = Composite({Line(0, 10, 1, 10)});
    JwKeepBlockName(named, "2lines@7");
    Export({named, Composite({Line(0, 20, 1, 20)})});
    ByteBuilder b;
    Count(b, 2);
    Insert(NewClass(b, "CDataBlock"), 0);
    Insert(b.Word(0x8001), 1);
    Count(b, 2);
    Definition(NewClass(b, "CDataList"), 0, "2lines@7", 1);
    LineRecord(NewClass(b, "CDataSen"), 0, 10, 1, 10);
    Definition(b.Word(0x8004), 1, "KVN_GROUP_1", 1);
    LineRecord(b.Word(0x8006), 0, 20, 1, 20);
    EXPECT_EQ(Section(), b.Get());
}

// A spline of three control points is written as ten chords sharing one group number, from its
// first control point to its last.
TEST_F(ElementWriteTest, ASplineIsWrittenAsChordsOfOneGroup) {
    const uint64_t spline = Spline();
    ASSERT_NE(spline, 0u);
    Export({spline, Line(0, 0, 1, 1)});
    const Bytes s = Section();
    const size_t tag = 2, line = 15 + 32, first = 2 + 14;  // after the count and the new class
    ASSERT_EQ(s.size(), 2 + 14 + line + 10 * (tag + line) + 2);
    for (int i = 0; i < 11; ++i) {
        int32_t group = 0;
        std::memcpy(&group, &s[first + size_t(i) * (tag + line)], 4);
        EXPECT_EQ(group, i < 10 ? 1 : 0) << i;
    }
    double ends[4] = {};
    std::memcpy(&ends[0], &s[first + 15], 16);
    std::memcpy(&ends[2], &s[first + 9 * (tag + line) + 15 + 16], 16);
    EXPECT_NEAR(ends[0], 0, 1e-9);
    EXPECT_NEAR(ends[1], 0, 1e-9);
    EXPECT_NEAR(ends[2], 10, 1e-9);
    EXPECT_NEAR(ends[3], 0, 1e-9);
}

// The member count of a definition is the number of records written after it, even when the
// writing pass writes fewer than the counting pass counted (a spline whose chords the host
// refuses as work entities).
TEST_F(ElementWriteTest, ADefinitionCountsTheRecordsActuallyWritten) {
    const uint64_t spline = Spline();
    Export({Composite({Line(0, 0, 1, 0), spline})});
    host_->SetAnswer(kMsgAddWorkEntity, 0);
    ByteBuilder b;
    OneInsertThenFirstDefinition(b, 0, 1, 1);
    LineRecord(NewClass(b, "CDataSen"), 0, 0, 1, 0);
    EXPECT_EQ(Section(), b.Get());
    ASSERT_EQ(element_.GetGroupBlocks().GetCount(), 1);
    EXPECT_EQ(element_.GetGroupBlocks().GetHead()->m_elementCount, 11);  // as counted: a line and ten chords
}

// Entities the writer refuses write nothing: degenerate shapes with their code, hidden and
// auxiliary entities silently.
TEST_F(ElementWriteTest, RefusedEntitiesWriteNothing) {
    struct Case {
        const char* what;
        uint64_t (*make)();
        std::vector<UINT> codes;
    };
    // The host refuses to add degenerate shapes: they are made good, then changed in place.
    const Case cases[] = {
        {"line of length 0", [] { return Poke(Line(1, 1, 2, 1), hr::kLineEnd, 1.0); }, {205}},
        {"line beyond 1e100", [] { return Poke(Line(0, 0, 1, 0), hr::kLineEnd, 2e100); }, {205}},
        {"circle of radius 0",
         [] {
             return Poke(HostAddCircle({0, 0}, 1), hr::kRadius, 0.0);
         },
         {206}},
        {"arc with equal ends",
         [] {
             const uint64_t arc = HostAddArc({0, 0}, 3, 0, 1, 0);
             Poke(arc, hr::kArcEndCos, 1.0);
             return Poke(arc, hr::kArcEndSin, 0.0);
         },
         {207}},
        {"text moved by its offset beyond 1e100",
         [] {
             HostEntityRecord text{};
             HostBuildTextRecord("ab", {10, 80}, text.bytes);
             hr::SetPoint(text.bytes, hr::kOffsetX, {1e100, -1e100});
             return HostAddEntity(text.bytes);
         },
         {210}},
        // Aligned 10 (on the middle of its first character), the text starts half a character
        // left of its origin, 1.25e98 here: written, the import read its start past 1e100.
        {"text moved beyond 1e100 by its alignment",
         [] {
             HostEntityRecord text{};
             HostBuildTextRecord("ab", {-9.99e99, 0}, text.bytes);
             hr::Set<double>(text.bytes, hr::kHeight, 5e98);
             hr::Set<uint8_t>(text.bytes, hr::kAlignment, 10);
             return HostAddEntity(text.bytes);
         },
         {210}},
        {"auxiliary line", [] { return Line(0, 0, 1, 0, 10); }, {}},
        {"hidden line",
         [] {
             const uint64_t line = Line(0, 0, 1, 0);
             auto* record = reinterpret_cast<void*>(line);
             hr::Set<uint32_t>(record, hr::kFlags, hr::Get<uint32_t>(record, hr::kFlags) | hr::kFlagHidden);
             return line;
         },
         {}},
    };
    for (const Case& c : cases) {
        app_.FreeExportList();
        app_.NewExportList();
        jwtest::ReportedErrors errors;
        Export({c.make()});
        EXPECT_EQ(Section(), (Bytes{0, 0, 0, 0})) << c.what;
        EXPECT_EQ(errors.Codes(), c.codes) << c.what;
    }
}

// A text without a font is written with the host's Gothic font, whole (21 bytes, where a
// 16-byte buffer cut it to 15), so ALTERNATIVEFONT applies to it as to any text in that font.
TEST_F(ElementWriteTest, ATextWithoutAFontTakesTheAlternativeToTheHostsGothic) {
    const std::string gothic = "\x82\x70\x82\x74\x82\x6E\x82\x71\x82\x64\x82\x6B \x83\x53\x83\x56\x83\x62\x83\x4E";
    EXPECT_EQ(std::string(JwDefaultFontName()), gothic);

    ExportCommonRules common = app_.GetExportRules().CopyCommonToPage();
    common.alternativeFont = "Mincho";
    app_.GetExportRules().SaveCommon(common, 0);
    HostEntityRecord text{};
    ASSERT_NE(HostBuildTextRecord("ab", {0, 0}, text.bytes), 0);
    std::memset(text.bytes + hr::kFontName, 0, hr::kFontNameBytes);
    Export({HostAddEntity(text.bytes)});
    const Bytes s = Section();
    // The record ends with its font and its text, then the empty list of definitions.
    const Bytes end = ByteBuilder().ShortString("Mincho").ShortString("ab").Word(0).Get();
    ASSERT_GT(s.size(), end.size());
    EXPECT_EQ(Bytes(s.end() - long(end.size()), s.end()), end);
}

// A user line type met while the elements are written is put into the header's line-type table
// in place: the written file reads back with line type 47 defined and the line drawn with it.
TEST_F(ElementWriteTest, AUserLineTypeMetInTheElementsIsDefinedInTheWrittenHeader) {
    const uint64_t line = Line(0, 0, 1, 0);
    const double dash[12] = {3, 1};
    uint8_t dashed = 0;
    ASSERT_EQ(HostDefineLineType(HostGetCurrentDrawing(), 2, reinterpret_cast<const uint8_t*>(dash), "Dash", &dashed),
              0);
    hr::Set<uint8_t>(reinterpret_cast<void*>(line), hr::kLineType, dashed);  // a line type of the drawing's own
    Export({line});
    const Bytes file = jwtest::StoreBytes([this](CFile& out) { analysis_.WriteJww(&out); });
    EXPECT_EQ(app_.IsConversionDone(), 1);
    CJwHeader header;
    jwtest::MemoryArchive archive(file);
    ASSERT_EQ(header.ReadJww(archive.Archive()), 1);
    EXPECT_NE(header.GetLineTypePattern(47), 0u);
    EXPECT_NE(header.GetSxfLineTypeSegmentCount(47), 0u);
    EXPECT_FALSE(header.GetSxfLineTypeName(47).IsEmpty());
    const size_t section = file.size() - size_t(archive->GetRemaining());
    ASSERT_EQ(Bytes(file.begin() + long(section), file.begin() + long(section) + 2), (Bytes{1, 0}));
    EXPECT_EQ(file[section + 2 + 14 + 4], 47) << "the line's pen style";
}

// A dimension group (first body word 1) under "CONVERTDIMMENSIONMODE" 1: a line part and the text
// part after it become one dimension record, and a line part left without a text is written
// alone. With the rule off the group is written as a block of its members.
TEST_F(ElementWriteTest, ADimensionGroupBecomesDimensionsUnderItsRule) {
    constexpr uint16_t kLinePart = 112, kTextPart = 113;
    // The host's current text attributes (record bytes 24 to 151): size and directions.
    uint8_t* attributes = host_->Attributes().text;
    for (auto [offset, value] : {std::pair{hr::kHeight, 2.5},
                                 {hr::kWidthFactor, 1.0},
                                 {hr::kBaseCos, 1.0},
                                 {hr::kSecondCos, 1.0},
                                 {hr::kThirdCos, 1.0}}) {
        hr::Set<double>(attributes, offset - hr::kTextAttributes, value);
    }
    auto dimensionGroup = [] {
        const uint64_t text = HostAddText("100", {5, 1});
        hr::Set<uint16_t>(reinterpret_cast<void*>(text), hr::kKind, kTextPart);
        return Group({Line(0, 0, 10, 0, kLinePart), text, Line(0, 2, 10, 2, kLinePart)}, 1);
    };
    auto setRule = [this](int16_t mode) {
        ExportCommonRules common = app_.GetExportRules().CopyCommonToPage();
        common.convertDimensionMode = mode;
        app_.GetExportRules().SaveCommon(common, 0);
    };
    setRule(1);
    Export({dimensionGroup()});
    const Bytes dimensions = Section();
    ByteBuilder head;
    NewClass(Count(head, 2), "CDataSunpou");
    ByteBuilder tail;
    Count(LineRecord(NewClass(tail, "CDataSen"), 0, 2, 10, 2), 0);
    ASSERT_GT(dimensions.size(), head.Size() + tail.Size());
    EXPECT_EQ(Bytes(dimensions.begin(), dimensions.begin() + long(head.Size())), head.Get());
    EXPECT_EQ(Bytes(dimensions.end() - long(tail.Size()), dimensions.end()), tail.Get());

    setRule(0);
    jwtest::ReportedErrors errors;
    app_.NewExportList();
    Export({dimensionGroup()});
    const Bytes block = Section();
    ByteBuilder insert;
    NewClass(Count(insert, 1), "CDataBlock");
    EXPECT_EQ(Bytes(block.begin(), block.begin() + long(insert.Size())), insert.Get());
    ASSERT_EQ(element_.GetGroupBlocks().GetCount(), 1);
    EXPECT_EQ(element_.GetGroupBlocks().GetHead()->m_elementCount, 3);
    EXPECT_EQ(errors.Codes(), std::vector<UINT>{});
}

// A reference of scale 2 and aspect ratio 1.5 at (10, 5) of a figure with base point (1, 1): the
// definition holds the figure as the symbol keeps it, the insert at (10, 5) - (2, 3) places it,
// and a nested reference stands as the insert of its own block, defined first.
TEST_F(ElementWriteTest, ASymbolReferenceIsABlockOfItsFigurePlacedByItsInsert) {
    const uint64_t drawing = host_->Drawings().Current();
    const auto element = [](double x0, double y0, double x1, double y1) {
        HostEntityRecord record{};
        HostBuildLineRecord({x0, y0}, {x1, y1}, record.bytes);
        hr::Set<uint16_t>(record.bytes, hr::kColour, 3);
        hr::Set<uint8_t>(record.bytes, hr::kLineWidth, 1);
        return record;
    };
    const auto define = [&](GeoPoint base, const std::vector<HostEntityRecord>& figure) {
        HostEntityRecord record{};
        hr::Set<uint16_t>(record.bytes, hr::kType, hr::kSymbolDefinition);
        hr::SetPoint(record.bytes, hr::kSymbolBase, base);
        std::vector<const void*> elements;
        for (const HostEntityRecord& e : figure) elements.push_back(e.bytes);
        return hostsim::SimDefineSymbol(host_.Host(), drawing, record.bytes, elements);
    };
    const auto place = [](uint64_t definition, double scale, GeoPoint at, double aspect) {
        HostEntityRecord record{};
        hr::Set<uint16_t>(record.bytes, hr::kType, hr::kSymbolReference);
        hr::Set<double>(record.bytes, hr::kSymbolScale, scale);
        hr::SetPoint(record.bytes, hr::kSymbolCos, {1, 0});
        hr::SetPoint(record.bytes, hr::kSymbolInsertion, at);
        return uint64_t(SymbolPlaceReferenceWithAspect(definition, record.bytes, aspect));
    };
    const uint64_t inner = define({0, 0}, {element(0, 0, 1, 0)});
    const uint64_t nested = place(inner, 1, {3, 3}, 1);
    const uint64_t outer = define({1, 1}, {element(1, 1, 2, 1), element(1, 2, 2, 2)});
    ASSERT_TRUE(hostsim::SimTakeIntoFigure(host_.Host(), outer, nested));
    Export({place(outer, 2, {10, 5}, 1.5)});

    ByteBuilder b;
    CompositeCommon(NewClass(Count(b, 1), "CDataBlock")).Double(8).Double(2).Double(2).Double(3).Double(0).Long(1);
    Count(b, 2);
    Definition(NewClass(b, "CDataList"), 0, "KVN_GROUP_0", 1);
    LineRecord(NewClass(b, "CDataSen"), 0, 0, 1, 0);
    Definition(b.Word(0x8003), 1, "KVN_GROUP_1", 3);
    LineRecord(b.Word(0x8005), 1, 1, 2, 1);
    LineRecord(b.Word(0x8005), 1, 2, 2, 2);
    CompositeCommon(b.Word(0x8001)).Double(3).Double(3).Double(1).Double(1).Double(0).Long(0);
    EXPECT_EQ(Section(), b.Get());
    EXPECT_EQ(result_, 1);
}

}  // namespace
