// The export converter: JW layers from host layers (overflow, drawing frame, markup), pens
// through the pen tables, the scale into JW group units, and the records written for each host
// entity type, byte-exact where the layout matters.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "conversion/jw_export_converter.h"
#include "conversion/pen_conversion_table.h"
#include "host/host_entity_record.h"
#include "host/host_style_tables.h"
#include "hostsim/drawing_store.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/test_host.h"
#include "jw/jw_arc.h"
#include "jw/jw_block.h"
#include "jw/jw_header.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_parallel_dim.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"

namespace {

namespace hr = host_record;
using Bytes = std::vector<uint8_t>;

// Little-endian expected bytes.
class Expect {
public:
    // Each call appends its value low byte first and returns the builder, so a record reads as one
    // chain in file order: Word(258) appends the bytes 2 and 1.
    Expect& Byte(unsigned v) { return Le(v, 1); }
    Expect& Word(unsigned v) { return Le(v, 2); }
    Expect& Dword(uint32_t v) { return Le(v, 4); }
    // The exact bit pattern is written, so an expected number must equal the converter's result to
    // the last bit. Values such as 2.5 or 0.5 have exact binary forms and can be compared this
    // way.
    Expect& Double(double v) { return Le(std::bit_cast<uint64_t>(v), 8); }
    // The record part that the element records begin with, 15 bytes long: 4 for the group, 1 for
    // the style and 2 each for colour, width, layer, layer group and a closing zero. Tests below
    // use that 15 as the offset of an element's own data.
    Expect& Common(int32_t group, unsigned style, unsigned colour, unsigned width, unsigned layer,
                   unsigned layerGroup) {
        return Dword(uint32_t(group)).Byte(style).Word(colour).Word(width).Word(layer).Word(layerGroup).Word(0);
    }
    Expect& Text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes bytes;

private:
    // Takes the lowest n bytes of the value and drops the rest without notice, so a value too wide
    // for its field is cut: Byte(300) would append 44.
    Expect& Le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
};

// Rewinds first, since writing leaves the position at the end, and the read brings it back there.
// An empty file skips the read, because the data pointer of an empty vector may be null.
Bytes Contents(CMemFile& file) {
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// The braces zero the whole record, so a field that no caller sets counts as 0. The defaults of
// colour 3, line type 0 and width 1 are the ones ExpectedPens(3, 1, 0) is asked for; the two have
// to change together.
HostEntityRecord Header(uint16_t type, uint16_t layer, uint16_t colour = 3, uint8_t lineType = 0, uint8_t width = 1,
                        uint16_t kind = 0) {
    HostEntityRecord r{};
    hr::Set(r.bytes, hr::kType, type);
    hr::Set(r.bytes, hr::kLayer, layer);
    hr::Set(r.bytes, hr::kColour, colour);
    hr::Set(r.bytes, hr::kLineType, lineType);
    hr::Set(r.bytes, hr::kLineWidth, width);
    hr::Set(r.bytes, hr::kKind, kind);
    return r;
}

// The layer is one running number, 16 times the layer group plus the layer within it. Colour, line
// type and width stay at the defaults of Header; only the kind can be varied.
HostEntityRecord Line(uint16_t layer, GeoPoint start, GeoPoint end, uint16_t kind = 0) {
    HostEntityRecord r = Header(hr::kLine, layer, 3, 0, 1, kind);
    hr::SetPoint(r.bytes, hr::kLineStart, start);
    hr::SetPoint(r.bytes, hr::kLineEnd, end);
    return r;
}

// Binds one converter to the fixture's own header, layer table and pen table by address, so a test
// can change a scale in those members and the converter works with the new value. They are
// declared before the converter and therefore outlive it.
class ExportConverter : public testing::Test {
protected:
    // The drawing exists and the app is current before the pen table is built from the host. The
    // app that was current until then is kept for TearDown.
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        previous = ConvGetApp();
        ConvSetApp(&app);
        app.SetImportRun(0);
        pens.BuildFromHost(header);
        converter.SetReferences(&header, &layers, &pens);
    }
    // The fixture's app dies with the fixture, so the global pointer has to go back to the earlier
    // one here. The trace checks then apply to each test: an unhandled host message or a
    // diagnostic fails it even if its own expectations hold.
    void TearDown() override {
        ConvSetApp(previous);
        EXPECT_TRUE(host.Trace().Unhandled().empty());
        EXPECT_TRUE(host.Trace().Diagnostics().empty());
    }

    hostsim::SimDrawing& Drawing() { return *host->Drawings().Find(drawing); }
    // Starts from a copy of the current common rules, so saving changes the modes and nothing
    // else. The plain target is one running layer number such as 35, while frame and markup name
    // their target as a block and a layer.
    void SetModes(int targetLayer, int frameMode, int frameBlock, int frameLayer, int markupMode = 0,
                  int markupBlock = 0, int markupLayer = 0) {
        ExportCommonRules common = app.GetExportRules().CopyCommonToPage();
        common.modes = {0,
                        int16_t(targetLayer),
                        int16_t(frameMode),
                        int16_t(frameBlock),
                        int16_t(frameLayer),
                        int16_t(markupMode),
                        int16_t(markupBlock),
                        int16_t(markupLayer)};
        app.GetExportRules().SaveCommon(common, 0);
    }
    // The pen answers for a host header, asked of a second table built the same way.
    struct Pens {
        int colour, width, style;
    };
    // The line type lookup is handed a file and a header. Giving it separate ones keeps whatever
    // it does to them away from the file and header under test. The table is built anew on each
    // call, so colours added to the host before the call are included.
    Pens ExpectedPens(int colour, int width, int lineType) {
        PenConversionTable reference;
        CJwHeader otherHeader;
        CMemFile otherFile;
        reference.BuildFromHost(otherHeader);
        // The JW colour has to be known first, because the width is looked up by that colour and
        // not by the host's.
        const int jwColour = reference.GetJwColor(colour);
        return {jwColour, reference.GetJwWidth(jwColour, width),
                reference.GetJwLineType(otherFile, otherHeader, lineType)};
    }

    hostsim::TestHost host;
    CExtrCmdDLL app;
    CExtrCmdDLL* previous = nullptr;
    uint64_t drawing = 0;
    CJwHeader header;
    CJwLayer layers;
    PenConversionTable pens;
    JwExportConverter converter;
    CMemFile file;
};

TEST_F(ExportConverter, ReferencesKeepTheirValueWhenGivenNull) {
    JwExportConverter fresh;
    EXPECT_EQ(fresh.GetHeader(), nullptr);
    EXPECT_EQ(fresh.GetLayerTable(), nullptr);
    EXPECT_EQ(fresh.GetPenTable(), nullptr);
    // A null argument means "leave this binding alone", so a caller can rebind one table without
    // knowing the other two, but cannot unbind any of them this way.
    converter.SetReferences(nullptr, nullptr, nullptr);
    EXPECT_EQ(converter.GetHeader(), &header);
    EXPECT_EQ(converter.GetLayerTable(), &layers);
    EXPECT_EQ(converter.GetPenTable(), &pens);
}

// Layer 37 is group 2, layer 5 (2 x 16 + 5). Group 2 has scale 4 and the host holds real units, so
// each coordinate is divided by 4: 10 gives 2.5, 20 gives 5, -6 gives -1.5 and 2 gives 0.5. The 9
// passed as group comes out as the first four bytes.
TEST_F(ExportConverter, ALineIsWrittenOnItsLayerInGroupUnits) {
    layers.Groups().SetScale(2, 4);
    CJwLine line;
    line.SetKind(kJwKindLine);
    const HostEntityRecord r = Line(37, {10, 20}, {-6, 2});
    ASSERT_EQ(converter.ConvertAndWrite(file, line, r.bytes, 9, JwExportConverter::kWriteWhole), 1);
    const Pens p = ExpectedPens(3, 1, 0);
    const Bytes expected =
        Expect().Common(9, p.style, p.colour, p.width, 5, 2).Double(2.5).Double(5).Double(-1.5).Double(0.5).bytes;
    EXPECT_EQ(Contents(file), expected);
}

TEST_F(ExportConverter, HostLayersBeyond255GoToTheTargetLayerWithTheirScaleRatio) {
    // Target layer 35 is group 2, layer 3. Host layer 300 lies in group 18, which has no JW
    // counterpart, so both its layer and its scale have to be carried over to the target.
    SetModes(35, 0, 0, 0);
    Drawing().layers->groupScales[300 / 16] = 3;  // host layer 300
    Drawing().layers->groupScales[35 / 16] = 1.5;
    layers.Groups().SetScale(2, 4);
    CJwLine line;
    line.SetKind(kJwKindLine);
    const HostEntityRecord r = Line(300, {8, 16}, {0, 4});
    ASSERT_EQ(converter.ConvertAndWrite(file, line, r.bytes, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(line.GetLayerGroup(), 2);
    EXPECT_EQ(line.GetLayer(), 3);
    // 1 / 4 x (3 / 1.5)
    EXPECT_DOUBLE_EQ(line.GetStartX(), 4);
    // 16 / 4 is 4, and the ratio of 2 between the two host groups doubles it to 8. Without the
    // ratio the line would come out at half this size.
    EXPECT_DOUBLE_EQ(line.GetStartY(), 8);
    EXPECT_DOUBLE_EQ(line.GetEndY(), 2);
}

// The rules answer 2 for the target layer, 0 for leaving the entity out and 1 for no special
// treatment. Mode 0 redirects whether or not the layer is shown, mode 1 only while it is shown,
// mode 2 leaves out, and other values such as 3 or -1 answer 1.
TEST_F(ExportConverter, DrawingFrameAndMarkupRulesByMode) {
    struct Case {
        int mode;
        bool shown;
        int expected;
    };
    const Case cases[] = {{0, true, 2}, {0, false, 2}, {1, true, 2}, {1, false, 0},
                          {2, true, 0}, {3, true, 1},  {-1, true, 1}};
    for (const Case& c : cases) {
        SetModes(0, c.mode, 0, 0, c.mode, 0, 0);
        // The visibility table holds one 16-bit mask per layer group, one bit per layer. Layers
        // 1024 and 1060 fall into groups 64 and 66, and 0xFFFF shows all sixteen layers of a
        // group.
        Drawing().layers->shown[1024 / 16] = c.shown ? 0xFFFF : 0;
        Drawing().layers->shown[1060 / 16] = c.shown ? 0xFFFF : 0;
        EXPECT_EQ(converter.ApplyDrawFrameRule(1024), c.expected) << c.mode << c.shown;
        EXPECT_EQ(converter.ApplyMarkupRule(1060), c.expected) << c.mode << c.shown;
        // Layers next to the special ranges answer 1 in every mode tried here. For markup, 1055
        // and 1072 lie just outside group 66, which runs from 1056 to 1071.
        EXPECT_EQ(converter.ApplyDrawFrameRule(1023), 1);
        EXPECT_EQ(converter.ApplyMarkupRule(1055), 1);
        EXPECT_EQ(converter.ApplyMarkupRule(1072), 1);
    }
    Drawing().layers->shown[2] = 0x0020;  // only layer 37 of group 2
    // 0x0020 is bit 5 alone, and 37 is layer 5 of group 2. Layer 36 would need bit 4.
    EXPECT_EQ(converter.IsLayerShown(37), 1);
    EXPECT_EQ(converter.IsLayerShown(36), 0);
}

TEST_F(ExportConverter, ALineOnTheDrawingFrameGoesToTheTargetUnscaled) {
    SetModes(0, 0, 15, 15);
    // Both the frame's target group and group 0 get a scale of 50, so a division by either would
    // show: 100 would become 2 instead of staying 100.
    layers.Groups().SetScale(15, 50);
    layers.Groups().SetScale(0, 50);
    CJwLine line;
    line.SetKind(kJwKindLine);
    const HostEntityRecord r = Line(1024, {100, 200}, {300, 400});
    ASSERT_EQ(converter.ConvertAndWrite(file, line, r.bytes, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(line.GetLayerGroup(), 15);
    EXPECT_EQ(line.GetLayer(), 15);
    EXPECT_EQ(line.GetStartX(), 100);
    EXPECT_EQ(line.GetEndY(), 400);

    // Mode 1: on the target while layer 1024 is shown; the caller leaves a hidden frame out.
    SetModes(0, 1, 15, 15);
    Drawing().layers->shown[64] = 0;
    EXPECT_EQ(converter.ApplyDrawFrameRule(1024), 0);
    // Layer 1024 is the first of group 64, so bit 0 of that mask is enough to show it.
    Drawing().layers->shown[64] = 1;
    EXPECT_EQ(converter.ApplyDrawFrameRule(1024), 2);
}

TEST_F(ExportConverter, AuxiliaryLinesAndPointsTakeTheLineTypeOfHostType15) {
    const int auxiliary = ExpectedPens(3, 1, 15).style;
    const int solid = ExpectedPens(3, 1, 0).style;
    // Guards the checks below: if both host line types led to the same JW style, they would pass
    // whichever type the converter had used.
    ASSERT_NE(auxiliary, solid);
    CJwLine line;
    line.SetKind(kJwKindLine);
    // Kind 10 makes the line auxiliary and overrules the line type 0 in its record. The same
    // element is then converted again with kind 0, which shows that the style is set afresh and
    // not left over.
    converter.ConvertAndWrite(file, line, Line(1, {0, 0}, {1, 1}, 10).bytes, 0, JwExportConverter::kWriteWhole);
    EXPECT_EQ(line.GetPenStyle(), auxiliary);
    converter.ConvertAndWrite(file, line, Line(1, {0, 0}, {1, 1}, 0).bytes, 0, JwExportConverter::kWriteWhole);
    EXPECT_EQ(line.GetPenStyle(), solid);

    // A host point of kind 15 is temporary.
    HostEntityRecord point = Header(hr::kPoint, 1, 3, 0, 1, 15);
    hr::SetPoint(point.bytes, hr::kPointAt, {7, 8});
    CJwPoint jwPoint;
    jwPoint.SetKind(kJwKindPoint);
    CMemFile pointFile;
    // No scale is set, so 7 and 8 pass through unchanged. After the two coordinates the record
    // ends with a four-byte 1, the temporary mark that kind 15 leads to.
    ASSERT_EQ(converter.ConvertAndWrite(pointFile, jwPoint, point.bytes, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(jwPoint.GetPenStyle(), auxiliary);
    const Pens p = ExpectedPens(3, 1, 15);
    EXPECT_EQ(Contents(pointFile),
              Expect().Common(0, p.style, p.colour, p.width, 1, 0).Double(7).Double(8).Dword(1).bytes);
}

// An auxiliary line in the colour of the auxiliary pen is written in that pen with its own line
// type, the auxiliary one included (given another pen of that colour, an SXF one, it came back
// with that pen's width); one in another colour by the auxiliary line type.
TEST_F(ExportConverter, AnAuxiliaryLineInTheAuxiliaryPensColourKeepsItsOwnLineType) {
    // A host colour of the auxiliary pen's value, as the import registers for pen 9.
    int16_t index = -1;
    ASSERT_EQ(HostAddColor(drawing, int32_t(pens.Colors().GetValue(9)), &index), 0);
    const auto grey = uint16_t(index);
    // The table has to be rebuilt after the colour is added, or it would not know the new index.
    // The cases below call ExpectedPens after that point for the same reason.
    pens.BuildFromHost(header);
    struct Case {
        const char* what;
        uint16_t colour;
        uint8_t lineType;
        int jwColour, jwStyle;
    };
    // With the auxiliary pen's colour the style follows the record's own line type 0, 2 or 15 and
    // the colour is 9. With colour 3 the pen colour stays that of colour 3, and line type 0 gives
    // way to that of type 15.
    const Case cases[] = {
        {"solid, auxiliary colour", grey, 0, 9, ExpectedPens(grey, 1, 0).style},
        {"dashed, auxiliary colour", grey, 2, 9, ExpectedPens(grey, 1, 2).style},
        {"auxiliary type, auxiliary colour", grey, 15, 9, ExpectedPens(grey, 1, 15).style},
        {"solid, colour 3", 3, 0, ExpectedPens(3, 1, 15).colour, ExpectedPens(3, 1, 15).style},
    };
    for (const Case& c : cases) {
        HostEntityRecord record = Header(hr::kLine, 1, c.colour, c.lineType, 1, 10);
        // Only the end is set; the start remains at the origin from the zeroed record.
        hr::SetPoint(record.bytes, hr::kLineEnd, {1, 1});
        CJwLine line;
        line.SetKind(kJwKindLine);
        ASSERT_EQ(converter.ConvertAndWrite(file, line, record.bytes, 0, JwExportConverter::kWriteWhole), 1) << c.what;
        EXPECT_EQ(line.GetPenColour(), c.jwColour) << c.what;
        EXPECT_EQ(line.GetPenStyle(), c.jwStyle) << c.what;
    }
    EXPECT_NE(ExpectedPens(grey, 1, 15).colour, 9);  // the value alone never gives pen 9
}

// kWriteAttributes takes layer and pens from the host record but writes the coordinates the
// element already holds. kWriteAsHeld takes neither, so the layer group stays 0 although host
// layer 37 would have given 2.
TEST_F(ExportConverter, ModesDecideWhatIsConverted) {
    const HostEntityRecord r = Line(37, {10, 20}, {30, 40});
    CJwLine line;
    line.SetKind(kJwKindLine);
    line.SetStart(1, 2);
    line.SetEnd(3, 4);
    ASSERT_EQ(converter.ConvertAndWrite(file, line, r.bytes, 0, JwExportConverter::kWriteAttributes), 1);
    EXPECT_EQ(line.GetLayerGroup(), 2);  // attributes converted
    EXPECT_EQ(line.GetStartX(), 1);      // geometry kept
    CJwLine plain;
    plain.SetKind(kJwKindLine);
    ASSERT_EQ(converter.ConvertAndWrite(file, plain, r.bytes, 0, JwExportConverter::kWriteAsHeld), 1);
    EXPECT_EQ(plain.GetLayerGroup(), 0);
    EXPECT_EQ(plain.GetPenStyle(), 1);
}

// With scale 2 the centre (4, 6) becomes (2, 3) and the radius 2 becomes 1. A circle fills the arc
// fields it has no values for: start 0, a sweep of a full turn, tilt 0 and flatness 1.
TEST_F(ExportConverter, CirclesAndEllipsesAreWrittenAsArcRecordsOfTheElementsPens) {
    layers.Groups().SetScale(0, 2);
    HostEntityRecord circle = Header(hr::kCircle, 1);
    hr::SetPoint(circle.bytes, hr::kCentre, {4, 6});
    hr::Set(circle.bytes, hr::kRadius, 2.0);
    CJwArc carrier;  // any element carries the attributes
    carrier.SetKind(kJwKindArc);
    ASSERT_EQ(converter.ConvertAndWrite(file, carrier, circle.bytes, 5, JwExportConverter::kWriteWhole), 1);
    const Pens p = ExpectedPens(3, 1, 0);
    const Bytes expected = Expect()
                               .Common(5, p.style, p.colour, p.width, 1, 0)
                               .Double(2)
                               .Double(3)
                               .Double(1)
                               .Double(0)
                               .Double(2 * 3.141592653589793)
                               .Double(0)
                               .Double(1)
                               .Dword(1)
                               .bytes;
    EXPECT_EQ(Contents(file), expected);

    HostEntityRecord ellipse = Header(hr::kEllipse, 1);
    hr::SetPoint(ellipse.bytes, hr::kCentre, {0, 0});
    hr::SetPoint(ellipse.bytes, hr::kAxisEnd, {0, 8});
    hr::Set(ellipse.bytes, hr::kAxisRatio, 0.25);
    CMemFile ellipseFile;
    ASSERT_EQ(converter.ConvertAndWrite(ellipseFile, carrier, ellipse.bytes, 0, JwExportConverter::kWriteAsHeld), 1);
    const Bytes written = Contents(ellipseFile);
    // The 15 common bytes are followed by seven doubles and a four-byte value, 75 bytes in all.
    // Radius, tilt and flatness are the third, sixth and seventh double. They start at odd
    // offsets, hence the copies with memcpy.
    ASSERT_EQ(written.size(), 15u + 7 * 8 + 4);
    double radius = 0, tilt = 0, flatness = 0;
    std::memcpy(&radius, written.data() + 15 + 16, 8);
    std::memcpy(&tilt, written.data() + 15 + 40, 8);
    std::memcpy(&flatness, written.data() + 15 + 48, 8);
    EXPECT_DOUBLE_EQ(radius, 4);  // scaled in every mode
    // The axis end (0, 8) lies straight above the centre, so the tilt is a quarter turn, and its
    // distance 8 divided by 2 gives the radius 4. The axis ratio is a pure number and is not
    // scaled.
    EXPECT_DOUBLE_EQ(tilt, 3.141592653589793 / 2);
    EXPECT_EQ(flatness, 0.25);
}

TEST_F(ExportConverter, TextsInPaperUnitsKeepTheirSize) {
    layers.Groups().SetScale(0, 10);
    HostEntityRecord text = Header(hr::kText, 0);
    hr::Set<uint8_t>(text.bytes, hr::kAlignment, 1);
    hr::SetPoint(text.bytes, hr::kBaseCos, {1, 0});
    hr::Set(text.bytes, hr::kHeight, 5.0);
    hr::Set(text.bytes, hr::kWidthFactor, 1.0);
    hr::SetPoint(text.bytes, hr::kOrigin, {100, 50});
    hr::SetText(text.bytes, "ab");
    // With the paper flag the height 5 is already a paper size and stays 5; without it, 5 / 10
    // gives 0.5. The origin is a position in the drawing and is divided in both cases, 100 to 10.
    for (const bool paper : {true, false}) {
        hr::Set<uint16_t>(text.bytes, hr::kTextFlags, paper ? hr::kTextPaperSizes : 0);
        CJwString element;
        element.SetKind(kJwKindText);
        CMemFile textFile;
        ASSERT_EQ(converter.ConvertAndWrite(textFile, element, text.bytes, 0, JwExportConverter::kWriteWhole), 1);
        EXPECT_DOUBLE_EQ(element.GetCharHeight(), paper ? 5 : 0.5) << paper;
        EXPECT_DOUBLE_EQ(element.GetStartX(), 10) << paper;
        EXPECT_EQ(element.GetPenColour(), ExpectedPens(3, 1, 0).colour);
        EXPECT_EQ(element.GetPenWidth(), 0);  // a text carries no width
    }
}

// For a composite the host type does not settle what is written: the same group record serves as a
// block insert here and as a dimension further down, depending on the kind set on the element.
// Layer 17 is group 1, layer 1.
TEST_F(ExportConverter, CompositesAreWrittenAsTheElementsKind) {
    const HostEntityRecord group = Header(hr::kGroup, 17);
    CJwBlock insert;
    insert.SetKind(kJwKindBlockInsert);
    ASSERT_EQ(converter.ConvertAndWrite(file, insert, group.bytes, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(insert.GetPenStyle(), 65);
    EXPECT_EQ(insert.GetLayerGroup(), 1);
    EXPECT_EQ(insert.GetLayer(), 1);
    EXPECT_GT(file.GetLength(), 0u);

    // A solid keeps the pen style the writer gave it; pen style 101 keeps the arc parameters.
    layers.Groups().SetScale(0, 0.5);
    // A scale of 0.5 doubles lengths. In style 101 the first corner and the x of the second are
    // lengths, so (10, 20) becomes (20, 40) and 5 becomes 10, while 0.5, 6.28 and 100 are
    // parameters and must stay as they are.
    CJwRegion solid;
    solid.SetKind(kJwKindSolid);
    solid.SetPenStyle(101);
    const double corners[4][2] = {{10, 20}, {5, 0.5}, {0, 0}, {6.28, 100}};
    for (int i = 0; i < 4; ++i) solid.SetCorner(i, corners[i][0], corners[i][1]);
    // The host's fill region (its record is its handle) lies on layer 40; its first member on 3.
    hostsim::SimEntities& entities = host->Entities();
    const uint64_t region = entities.Create(drawing, Header(hr::kComposite, 40).bytes, 160);
    const uint64_t member = entities.Create(drawing, Line(3, {0, 0}, {1, 0}).bytes, 68);
    entities.Find(region)->complete = entities.Find(member)->complete = true;
    host->Groups().Open(region, hr::kComposite);
    ASSERT_TRUE(host->Groups().Add(region, member));
    // The handle is the address of the stored record, and the converter needs that very address to
    // reach the members. Layer 3 of the first member wins over the region's own layer 40, which
    // would have given group 2, layer 8.
    const void* composite = reinterpret_cast<const void*>(region);
    CMemFile solidFile;
    ASSERT_EQ(converter.ConvertAndWrite(solidFile, solid, composite, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(solid.GetPenStyle(), 101);
    EXPECT_EQ(solid.GetLayerGroup(), 0);
    EXPECT_EQ(solid.GetLayer(), 3);
    const double expected[4][2] = {{20, 40}, {10, 0.5}, {0, 0}, {6.28, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(solid.GetCornerX(i), expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(solid.GetCornerY(i), expected[i][1]) << i;
    }
    // The element still holds the corners scaled by the last call, and they are scaled once more.
    // With style 1 all values count as coordinates, so the 0.5 and 6.28 kept before are now
    // doubled to 1 and 12.56.
    solid.SetPenStyle(1);
    converter.ConvertAndWrite(solidFile, solid, composite, 0, JwExportConverter::kWriteWhole);
    EXPECT_DOUBLE_EQ(solid.GetCornerY(1), 1);
    EXPECT_DOUBLE_EQ(solid.GetCornerX(3), 12.56);

    // A dimension writes its common record in mode 1 and its auxiliary-parts flag in mode 2.
    CJwParallelDim dimension;
    dimension.SetKind(kJwKindDimension);
    // The three calls append to one file, so the lengths add up: 15 bytes of common record, 2 more
    // for the flag, and nothing more from kWriteWhole, which still answers 1.
    CMemFile dimensionFile;
    ASSERT_EQ(converter.ConvertAndWrite(dimensionFile, dimension, group.bytes, 0, JwExportConverter::kWriteAttributes),
              1);
    EXPECT_EQ(dimensionFile.GetLength(), 15u);
    ASSERT_EQ(
        converter.ConvertAndWrite(dimensionFile, dimension, group.bytes, 0, JwExportConverter::kWriteAuxiliaryFlag), 1);
    EXPECT_EQ(dimensionFile.GetLength(), 17u);
    ASSERT_EQ(converter.ConvertAndWrite(dimensionFile, dimension, group.bytes, 0, JwExportConverter::kWriteWhole), 1);
    EXPECT_EQ(dimensionFile.GetLength(), 17u);
}

TEST_F(ExportConverter, UnhandledTypesAndKindsWriteNothing) {
    struct Case {
        uint16_t type;
        int kind;
    };
    const Case cases[] = {{hr::kGroup, kJwKindText},  {hr::kComposite, kJwKindLine},
                          {hr::kSpline, kJwKindLine}, {hr::kImage, kJwKindLine},
                          {8, kJwKindLine},           {hr::kSymbolDefinition, 7}};
    // A combination without a writer answers 0. All attempts share one file, so the length check
    // at the end proves that none of them left even a partial record.
    for (const Case& c : cases) {
        CJwString element;
        element.SetKind(c.kind);
        EXPECT_EQ(converter.ConvertAndWrite(file, element, Header(c.type, 0).bytes, 0, 0), 0) << c.type;
    }
    CJwPoint point;
    EXPECT_EQ(converter.ConvertAndWrite(file, point, Line(0, {0, 0}, {1, 1}).bytes, 0, 0), 0);  // a line needs a line
    EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
