// The import builder: every element kind becomes a host entity of the right type, layer,
// attributes and scaled coordinates; degenerate shapes are refused with their codes; auxiliary
// elements follow the sub-line rules; points get their marker; an entity is replaced in its group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "conversion/jw_import_converter.h"
#include "conversion/pen_conversion_table.h"
#include "geometry/geo_text.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "jw/jw_arc.h"
#include "jw/jw_layer.h"
#include "jw/jw_line.h"
#include "jw/jw_point.h"
#include "jw/jw_region.h"
#include "jw/jw_string.h"
#include "pen_test_host.h"

namespace {

namespace hr = host_record;
constexpr double kPi = std::numbers::pi;

// The base class supplies the simulated host, the app, the drawing and the JW header. This class
// adds a layer table, a pen table and a converter bound to both, together with builders for JW
// elements in the state an import leaves them in.
class JwImportConverterTest : public PenTestHost {
protected:
    // The base has to run first, since the steps here use its header, drawing and app. The pens
    // are built before they are registered in the drawing, and the error list is cleared last so
    // that nothing reported during the set-up shows up in Codes().
    void SetUp() override {
        PenTestHost::SetUp();
        pens.BuildFromJw(header);
        pens.RegisterInHost(drawing);
        converter.SetLayer(&layers);
        converter.SetPenTable(&pens);
        app.GetProgressInfo().GetErrorControl().Clear();
    }

    // A host handle is the address of the entity's record. Handle 0 becomes a null pointer, so
    // tests must check the result before reading any field.
    static const uint8_t* Rec(uint64_t entity) { return reinterpret_cast<const uint8_t*>(entity); }

    // Looks only at the newest entry of the error list and returns its codes in order, or nothing
    // if the list is empty. Tests that look for particular codes clear the list beforehand.
    std::vector<UINT> Codes() {
        std::vector<UINT> codes;
        auto& infos = app.GetProgressInfo().GetErrorControl().GetInfos();
        if (infos.empty()) return codes;
        for (int i = 0; i < infos.back()->GetCodeCount(); ++i) codes.push_back(infos.back()->GetCodeAt(i));
        return codes;
    }

    // JWW and JWC files have separate rules for auxiliary elements: 1 keeps them, 0 leaves them
    // out. The other settings of both pages are copied and saved back unchanged.
    void SetSubLineRules(int jww, int jwc) {
        ImportJwwRules jwwRules = app.GetImportRules().CopyJwwToPage();
        jwwRules.subLine = jww;
        app.GetImportRules().SaveJww(jwwRules, 0);
        ImportJwcRules jwcRules = app.GetImportRules().CopyJwcToPage();
        jwcRules.subLine = jwc;
        app.GetImportRules().SaveJwc(jwcRules, 0);
    }

    static std::unique_ptr<CJwLine> Line(double x1, double y1, double x2, double y2) {
        auto line = std::make_unique<CJwLine>();
        line->SetKind(kJwKindLine);
        line->SetStart(x1, y1);
        line->SetEnd(x2, y2);
        return line;
    }

    // A circle or arc (flatness 1) or an ellipse or elliptic arc built from an arc record.
    static std::unique_ptr<CJwArc> ArcRecord(double radius, double flatness, double start, double sweep) {
        // The centre is always (1, 2), with different x and y so that swapped coordinates would be
        // noticed. At scale 2 it has to appear in the host as (2, 4).
        auto arc = std::make_unique<CJwArc>();
        arc->SetCentre(1, 2);
        arc->SetRadius(radius);
        arc->SetFlatness(flatness);
        arc->SetStartAngle(start);
        arc->SetArcAngle(sweep);
        return arc;
    }
    // The arc record is a temporary that is gone at the end of the statement; only the element
    // made from it is returned. Format 1 is the default, and 0 marks an element made for a JWC
    // file.
    static std::unique_ptr<CJwDiameter> Circular(double radius, double start, double sweep, int format = 1) {
        auto made = std::make_unique<CJwDiameter>();
        EXPECT_EQ(made->FromArc(ArcRecord(radius, 1.0, start, sweep).get(), format), 1);
        return made;
    }
    // The element is made with a flatness of 0.5, and the wanted ratio is set afterwards. Extreme
    // ratios thus reach the converter's own check without first passing through FromArc.
    static std::unique_ptr<CJwEllipse> Elliptic(double ratio, double start, double sweep) {
        auto made = std::make_unique<CJwEllipse>();
        EXPECT_EQ(made->FromArc(ArcRecord(3, 0.5, start, sweep).get(), 1), 1);
        made->SetFlatness(ratio);
        return made;
    }

    // Content, sizes and start are set before the two closing calls, which finish the text as an
    // import does. Spacing, font and frame flags are left to the tests that need them.
    static std::unique_ptr<CJwString> Text(const char* text, double width = 4, double height = 5) {
        auto s = std::make_unique<CJwString>();
        s->SetKind(kJwKindText);
        s->SetText(text);
        s->SetCharWidth(width);
        s->SetCharHeight(height);
        s->SetStart(1, 2);
        s->AdjustImportedText();
        s->PlaceImported();
        return s;
    }

    // The converter is bound to the addresses of the two tables. It is declared last and so
    // destroyed before them.
    CJwLayer layers;
    PenConversionTable pens;
    JwImportConverter converter;
};

// A point is stored as two doubles in a row, x at the offset and y eight bytes later. The
// tolerance is absolute and does not grow with the scale.
void ExpectPoint(const uint8_t* record, size_t offset, double x, double y) {
    EXPECT_NEAR(hr::Double(record, offset), x, 1e-9);
    EXPECT_NEAR(hr::Double(record, offset + 8), y, 1e-9);
}

TEST_F(JwImportConverterTest, ALineTakesItsLayerAttributesAndTheScaleOfItsOwnGroup) {
    // Group 0 gets a different scale to expose a converter that ignores the element's own group:
    // with 50 the line runs from (50, 50) to (100, 50), with 100 it would end at (200, 100).
    layers.Groups().SetScale(0, 100);
    layers.Groups().SetScale(3, 50);
    auto line = Line(1, 1, 2, 1);
    line->SetLayerGroup(3);
    line->SetLayer(5);
    line->SetPenColour(2);
    line->SetPenWidth(0);
    const int colour = pens.GetHostColor(2);
    const int lineType = pens.GetHostLineType(1);
    // The JW width is 0, and the width expected in the host record is the one looked up by pen
    // colour 2.
    const int width = pens.GetHostWidth(2);
    app.GetProgressInfo().GetErrorControl().Clear();  // what the lookups reported on their own
    const uint64_t entity = converter.CreateHostEntity(line.get(), 0);
    ASSERT_NE(entity, 0u);
    const uint8_t* r = Rec(entity);
    EXPECT_EQ(hr::Type(r), hr::kLine);
    EXPECT_EQ(hr::Get<uint16_t>(r, hr::kKind), 0);
    // The host numbers its layers in one row, 16 to a group, so group 3, layer 5 becomes 53.
    EXPECT_EQ(hr::Layer(r), 3 * 16 + 5);
    EXPECT_EQ(hr::Get<int16_t>(r, hr::kColour), colour);
    EXPECT_EQ(hr::Get<uint8_t>(r, hr::kLineType), lineType);
    EXPECT_EQ(hr::Get<uint8_t>(r, hr::kLineWidth), width);
    ExpectPoint(r, hr::kLineStart, 50, 50);
    ExpectPoint(r, hr::kLineEnd, 100, 50);
    EXPECT_TRUE(Codes().empty());
}

// The host holds an element in the real units of its layer group: a 1:1 detail of a 1:200 sheet
// as long as on paper, a 1:500 plan 500 times as long. Every length follows its group: points,
// radii, text heights and spacing.
TEST_F(JwImportConverterTest, EveryLengthTakesTheScaleOfItsOwnGroup) {
    const double scales[] = {200, 1, 20, 500};
    // All four scales are set before anything is built, so each element has three wrong scales to
    // choose from. For group 3 a radius of 3 has to become 1500 and a text height of 5 has to
    // become 2500.
    for (int g = 0; g < 4; ++g) layers.Groups().SetScale(g, scales[g]);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const double k = scales[g];
        auto line = Line(1, 1, 2, 1);
        line->SetLayerGroup(WORD(g));
        const uint8_t* r = Rec(converter.CreateHostEntity(line.get(), 0));
        ASSERT_NE(r, nullptr);
        ExpectPoint(r, hr::kLineStart, k, k);
        ExpectPoint(r, hr::kLineEnd, 2 * k, k);
        auto circle = Circular(3, 0, 2 * kPi);
        circle->SetLayerGroup(WORD(g));
        r = Rec(converter.CreateHostEntity(circle.get(), 0));
        ASSERT_NE(r, nullptr);
        ExpectPoint(r, hr::kCentre, k, 2 * k);
        // The tolerance is multiplied by the scale as well, since rounding errors grow with the
        // size of the number.
        EXPECT_NEAR(hr::Double(r, hr::kRadius), 3 * k, 1e-9 * k);
        auto text = Text("A", 4, 5);
        text->SetSpacing(0.5);
        text->SetLayerGroup(WORD(g));
        r = Rec(converter.CreateHostEntity(text.get(), 0));
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(hr::Double(r, hr::kHeight), 5 * k, 1e-9 * k);
        EXPECT_NEAR(hr::Double(r, hr::kSpacing), 0.5 * k, 1e-9 * k);
        // The element has worked out its own origin on being placed, so the test scales that
        // origin instead of assuming where it lies.
        ExpectPoint(r, hr::kOrigin, text->GetOriginX() * k, text->GetOriginY() * k);
    }
    EXPECT_TRUE(Codes().empty());
}

// Multiplying by 0 would draw both ends together at the origin and lose the line. With 0 counted
// as 1, the end stays at (2, 1).
TEST_F(JwImportConverterTest, ALayerGroupZeroScaleOfZeroCountsAsOne) {
    layers.Groups().SetScale(0, 0);
    auto line = Line(1, 1, 2, 1);
    const uint64_t entity = converter.CreateHostEntity(line.get(), 0);
    ASSERT_NE(entity, 0u);
    ExpectPoint(Rec(entity), hr::kLineEnd, 2, 1);
}

// The sweep decides the host type: a full turn gives a circle or an ellipse, anything less an arc
// or an elliptic arc. Scale 2 turns the centre (1, 2) into (2, 4) and the radius 3 into 6.
TEST_F(JwImportConverterTest, CirclesArcsEllipsesAndEllipticArcsKeepTheirGeometry) {
    layers.Groups().SetScale(0, 2);
    auto circle = Circular(3, 0, 2 * kPi);
    const uint8_t* c = Rec(converter.CreateHostEntity(circle.get(), 0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(hr::Type(c), hr::kCircle);
    ExpectPoint(c, hr::kCentre, 2, 4);
    EXPECT_NEAR(hr::Double(c, hr::kRadius), 6, 1e-9);

    auto arc = Circular(3, 0, kPi / 2);
    const uint8_t* a = Rec(converter.CreateHostEntity(arc.get(), 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(hr::Type(a), hr::kArc);
    ExpectPoint(a, hr::kCentre, 2, 4);
    EXPECT_NEAR(hr::Double(a, hr::kRadius), 6, 1e-9);
    // The ends of an arc are stored as direction cosines, not as angles or points: 0 gives (1, 0)
    // and a quarter turn gives (0, 1). They carry no length, so the scale does not touch them.
    ExpectPoint(a, hr::kArcStartCos, 1, 0);
    ExpectPoint(a, hr::kArcEndCos, 0, 1);
    EXPECT_EQ(hr::Get<uint16_t>(a, hr::kArcDirection), 0);

    auto ellipse = Elliptic(0.5, 0, 2 * kPi);
    const uint8_t* e = Rec(converter.CreateHostEntity(ellipse.get(), 0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hr::Type(e), hr::kEllipse);
    ExpectPoint(e, hr::kCentre, 2, 4);
    // The axis end is a point in the drawing, not an offset from the centre: 2 + 3 x 2 = 8 at the
    // height of the centre.
    ExpectPoint(e, hr::kAxisEnd, 8, 4);
    EXPECT_DOUBLE_EQ(hr::Double(e, hr::kAxisRatio), 0.5);

    // A negative sweep runs clockwise. The end lies at (0, -1), and the direction field has to be
    // 1, because the two end directions alone would also fit the three-quarter turn the other way.
    auto partial = Elliptic(0.5, 0, -kPi / 2);
    const uint8_t* p = Rec(converter.CreateHostEntity(partial.get(), 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hr::Type(p), hr::kEllipticArc);
    ExpectPoint(p, hr::kEllipticStartCos, 1, 0);
    ExpectPoint(p, hr::kEllipticEndCos, 0, -1);
    EXPECT_EQ(hr::Get<uint16_t>(p, hr::kEllipticDirection), 1);
    EXPECT_TRUE(Codes().empty());
}

// Each kind has its own code: 205 line, 206 circle, 207 arc, 208 ellipse, 209 elliptic arc and 210
// text. Being in a block excuses a tiny line, circle or text height, but not a closed-up arc, a
// ratio out of range or a text with a size of zero or NaN.
TEST_F(JwImportConverterTest, DegenerateShapesAreRefusedWithTheirCodes) {
    struct Case {
        const char* name;
        // A factory and not a finished element, so that each case is built inside the loop and one
        // table can hold lines, arcs, ellipses and texts behind their common base class.
        std::function<std::unique_ptr<CJwCommonElem>()> make;
        int blockMember;
        UINT code;  // 0: built
    };
    const Case cases[] = {
        {"short line", [] { return Line(0, 0, 1e-7, 0); }, 0, 205},
        {"short line in a block", [] { return Line(0, 0, 1e-7, 0); }, 1, 0},
        {"small circle", [] { return Circular(1e-7, 0, 2 * kPi); }, 0, 206},
        {"small circle in a block", [] { return Circular(1e-7, 0, 2 * kPi); }, 1, 0},
        {"small arc", [] { return Circular(1e-7, 0, 1); }, 0, 207},
        {"closed-up arc", [] { return Circular(3, 0, 1e-9); }, 0, 207},
        {"closed-up arc in a block", [] { return Circular(3, 0, 1e-9); }, 1, 207},
        {"ellipse of ratio 10", [] { return Elliptic(10, 0, 2 * kPi); }, 0, 0},
        {"ellipse of ratio 10.0001", [] { return Elliptic(10.0001, 0, 2 * kPi); }, 0, 208},
        {"ellipse of ratio 0.00009 in a block", [] { return Elliptic(0.00009, 0, 2 * kPi); }, 1, 208},
        {"elliptic arc of ratio 10.0001", [] { return Elliptic(10.0001, 0, 1); }, 1, 209},
        {"empty text", [] { return Text(""); }, 0, 210},
        {"text of width 0", [] { return Text("ABC", 0, 5); }, 1, 210},
        {"text of height 0 in a block", [] { return Text("ABC", 4, 0); }, 1, 210},
        {"text of height NaN in a block", [] { return Text("ABC", 4, std::nan("")); }, 1, 210},
        {"text of infinite height", [] { return Text("ABC", 4, INFINITY); }, 1, 210},
        {"low text in a block", [] { return Text("ABC", 4, 1e-7); }, 1, 0},
    };
    for (const Case& c : cases) {
        // Without this the codes of the case before could be taken for those of the current one.
        app.GetProgressInfo().GetErrorControl().Clear();
        auto element = c.make();
        const uint64_t entity = converter.CreateHostEntity(element.get(), c.blockMember);
        EXPECT_EQ(entity != 0, c.code == 0) << c.name;
        // Compares the whole list, so a refusal has to report its code exactly once, and an
        // element that was built must report nothing.
        EXPECT_EQ(Codes(), c.code ? std::vector<UINT>{c.code} : std::vector<UINT>{}) << c.name;
    }
}

// Pen style 9 makes the line auxiliary, and for the circle made for a JWC file colour 9 does. The
// line follows the JWW rule and the circle the JWC rule, so with rules 1 and 0 the line is kept as
// kind 10 and the circle is dropped.
TEST_F(JwImportConverterTest, AuxiliaryElementsFollowTheSubLineRuleOfTheirFormat) {
    SetSubLineRules(1, 0);
    auto line = Line(0, 0, 1, 0);
    line->SetPenStyle(9);
    const uint64_t kept = converter.CreateHostEntity(line.get(), 0);
    ASSERT_NE(kept, 0u);
    EXPECT_EQ(hr::Get<uint16_t>(Rec(kept), hr::kKind), 10);

    auto jwcCircle = Circular(3, 0, 2 * kPi, 0);  // a circle made for a JWC file
    jwcCircle->SetPenColour(9);
    EXPECT_EQ(converter.CreateHostEntity(jwcCircle.get(), 0), 0u);
    EXPECT_EQ(converter.GetLeftOutByRule(), 1);

    // Swapping the rules reverses both answers for the same two elements. The counter runs on over
    // the life of the converter and reaches 2. Leaving out by rule is no error, so no code is
    // reported.
    SetSubLineRules(0, 1);
    EXPECT_EQ(converter.CreateHostEntity(line.get(), 0), 0u);
    EXPECT_NE(converter.CreateHostEntity(jwcCircle.get(), 0), 0u);
    EXPECT_EQ(converter.GetLeftOutByRule(), 2);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(JwImportConverterTest, PointsGetTheirMarkerAndTemporaryOnesFollowTheRule) {
    struct Case {
        int temporary;
        int solidMark;
        WORD flags;
        int subLine;
        int marker;  // 0: left out
        uint16_t kind;
    };
    // An ordinary point gets marker 3, or 2 with flag 0x40. A temporary point is kept with marker
    // 7 if the rule is 1 and is left out if it is 0. With a solid mark it gets the marker of an
    // ordinary point even under rule 0, but keeps kind 15.
    const Case cases[] = {
        {0, 0, 0, 0, 3, 0}, {0, 0, 0x40, 0, 2, 0}, {1, 0, 0, 1, 7, 15},
        {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 3, 15},   {1, 1, 0x40, 0, 2, 15},
    };
    layers.Groups().SetScale(0, 10);
    for (const Case& c : cases) {
        SetSubLineRules(c.subLine, c.subLine);
        CJwPoint point;
        point.SetKind(kJwKindPoint);
        point.SetPosition(1.5, -2);
        point.SetTemporary(c.temporary);
        point.SetSolidPointMark(c.solidMark);
        point.SetFlags(c.flags);
        const uint64_t entity = converter.CreateHostEntity(&point, 0);
        ASSERT_EQ(entity != 0, c.marker != 0) << c.temporary << c.solidMark << c.flags;
        if (entity == 0) continue;
        EXPECT_EQ(hr::Type(Rec(entity)), hr::kPoint);
        EXPECT_EQ(hr::Get<uint16_t>(Rec(entity), hr::kKind), c.kind);
        ExpectPoint(Rec(entity), hr::kPointAt, 15, -20);
        uint8_t data[kHostPointMarkerBytes] = {};
        // The marker is not part of the point record but hangs on the entity as an extended
        // attribute. It is packed without padding: a four-byte number, then two doubles at bytes 4
        // and 12, which is why the values are copied out one by one.
        ASSERT_EQ(HostReadExtAttr(kHostOwnerEntity, entity, kHostPointMarkerId, "PointMarker", data, sizeof data), 1);
        int32_t marker = 0;
        // The start values of -1 differ from the expected 0 and 1, so neither check can pass on an
        // initial value.
        double zero = -1, one = -1;
        std::memcpy(&marker, data, 4);
        std::memcpy(&zero, data + 4, 8);
        std::memcpy(&one, data + 12, 8);
        EXPECT_EQ(marker, c.marker);
        EXPECT_EQ(zero, 0.0);
        EXPECT_EQ(one, 1.0);
    }
}

// Lengths follow the scale of 100: height 5 gives 500 and spacing 0.5 gives 50. The width is
// stored as a factor of the height, 4 / 5 = 0.8, which is the same at any scale.
TEST_F(JwImportConverterTest, ATextKeepsItsContentSizesAndFrame) {
    layers.Groups().SetScale(0, 100);
    auto text = Text("ABC", 4, 5);
    text->SetSpacing(0.5);
    text->SetFontName("MS Mincho");
    text->SetFlag20000();
    text->SetFlag10000();
    const uint64_t entity = converter.CreateHostEntity(text.get(), 0);
    ASSERT_NE(entity, 0u);
    const uint8_t* r = Rec(entity);
    EXPECT_EQ(hr::Type(r), hr::kText);
    EXPECT_STREQ(hr::Text(r), "ABC");
    // This compares addresses, not characters. The JW element may be destroyed while the entity
    // lives on, so the record must not point into the element.
    EXPECT_NE(hr::Text(r), static_cast<const char*>(text->GetText()));  // the host keeps a copy
    EXPECT_DOUBLE_EQ(hr::Double(r, hr::kHeight), 500);
    EXPECT_DOUBLE_EQ(hr::Double(r, hr::kWidthFactor), 0.8);
    EXPECT_DOUBLE_EQ(hr::Double(r, hr::kSpacing), 50);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + hr::kFontName), "MS Mincho");
    EXPECT_EQ(hr::Get<uint16_t>(r, hr::kTextFlags), 0x2 | 0x4);
    EXPECT_EQ(hr::Get<uint8_t>(r, hr::kAlignment), 3);
    EXPECT_EQ(hr::Get<uint8_t>(r, hr::kLineWidth), 0);
    ExpectPoint(r, hr::kBaseCos, 1, 0);
    ExpectPoint(r, hr::kSecondCos, 1, 0);
    ExpectPoint(r, hr::kOrigin, 100, 200);
    // The frame spans the text: from its origin, 500 high and wider than its height.
    GeoTextFrame frame;
    std::memcpy(&frame, r + hr::kFrame, sizeof frame);
    // Which corner of the frame comes first is not assumed, hence the minimum and maximum. The
    // lower edge is at the origin's 200 and the upper one at 200 + 500; the right edge has to pass
    // 100 + 500.
    EXPECT_DOUBLE_EQ(std::min(frame.y1, frame.y2), 200);
    EXPECT_DOUBLE_EQ(std::max(frame.y1, frame.y2), 700);
    EXPECT_DOUBLE_EQ(std::min(frame.x1, frame.x2), 100);
    EXPECT_GT(std::max(frame.x1, frame.x2), 600);
}

// Whatever was built before, an entity's record holds only its own fields: each kind built after
// each other kind is stored as the same kind built by a converter of its own.
TEST_F(JwImportConverterTest, NoFieldOfTheEntityBeforeSurvives) {
    // The six elements are tried in all 36 ordered pairs, an element after itself included. The
    // long text comes first in the list, so each shorter record is also built right after it.
    layers.Groups().SetScale(0, 10);
    auto point = std::make_unique<CJwPoint>();
    point->SetKind(kJwKindPoint);
    point->SetPosition(3, 4);
    std::vector<std::unique_ptr<CJwCommonElem>> elements;
    elements.push_back(Text("ABCDEFGH", 4, 5));
    elements.push_back(Elliptic(0.5, 0.2, 1.0));
    elements.push_back(Circular(2, 0.3, 1.2));
    elements.push_back(Circular(2, 0, 2 * kPi));
    elements.push_back(Line(1, 1, 2, 3));
    elements.push_back(std::move(point));
    // From the type on; a text without the address of the host's copy of its text.
    const auto stored = [](uint64_t entity) {
        const uint8_t* r = Rec(entity);
        // The end is exclusive. A text stops short of the address field because each entity has
        // its own copy of the text and the addresses differ; the other kinds are compared to the
        // end of their record.
        const size_t end = hr::Type(r) == hr::kText ? hr::kTextAddress : HostEntityRecordSize(hr::Type(r));
        return std::vector<uint8_t>(r + hr::kType, r + end);
    };
    for (const auto& before : elements) {
        for (const auto& element : elements) {
            // Both converters are made anew for each pair. One builds only the element and gives
            // the reference; the other builds the earlier element first, so any difference between
            // the records must stem from that one.
            JwImportConverter alone;
            alone.SetLayer(&layers);
            alone.SetPenTable(&pens);
            const uint64_t expected = alone.CreateHostEntity(element.get(), 0);
            ASSERT_NE(expected, 0u);
            JwImportConverter after;
            after.SetLayer(&layers);
            after.SetPenTable(&pens);
            ASSERT_NE(after.CreateHostEntity(before.get(), 0), 0u);
            const uint64_t entity = after.CreateHostEntity(element.get(), 0);
            ASSERT_NE(entity, 0u);
            EXPECT_EQ(stored(entity), stored(expected)) << before->GetKind() << " then " << element->GetKind();
        }
    }
}

// A converter needs both tables before it builds anything; with one or none it answers 0. A null
// table does not undo a binding. None of these refusals counts as an error of the element, so the
// code list stays empty.
TEST_F(JwImportConverterTest, NothingIsBuiltWithoutBindingOrForOtherKinds) {
    JwImportConverter unbound;
    auto line = Line(0, 0, 1, 0);
    EXPECT_EQ(unbound.CreateHostEntity(line.get(), 0), 0u);
    unbound.SetLayer(&layers);
    EXPECT_EQ(unbound.CreateHostEntity(line.get(), 0), 0u);
    unbound.SetPenTable(&pens);
    unbound.SetLayer(nullptr);  // keeps the bound table
    EXPECT_NE(unbound.CreateHostEntity(line.get(), 0), 0u);
    CJwArc record;  // an arc record not yet made a circle or ellipse: kind 0
    EXPECT_EQ(unbound.CreateHostEntity(&record, 0), 0u);
    EXPECT_EQ(unbound.CreateHostEntity(nullptr, 0), 0u);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(JwImportConverterTest, AReplacedEntityLeavesItsGroupAndANewOneJoinsNone) {
    // The list serves only to hand the members over and is freed as soon as the group exists; the
    // group itself lives on in the drawing.
    auto makeGroup = [&](std::vector<uint64_t> members) {
        const uint64_t list = HostCreateEntityList();
        for (uint64_t m : members) HostAppendToList(list, m);
        uint8_t record[kHostCompositeRecordBytes] = {};
        const uint64_t group = HostMakeComposite(record, list);
        HostFreeEntityList(list);
        return group;
    };
    auto text = Text("ABC");
    auto line = Line(0, 0, 1, 0);
    uint8_t replacement[kHostEntityRecordBytes];
    const uint64_t sample = converter.CreateHostEntity(line.get(), 0);
    // The record is copied into a buffer of its own, so it can be used for several replacements
    // without depending on the entity it came from.
    std::memcpy(replacement, Rec(sample), sizeof replacement);
    hostsim::SimEntities& store = host->Entities();

    const uint64_t alone = converter.CreateHostEntity(text.get(), 0);
    const uint64_t single = makeGroup({alone});
    ASSERT_NE(single, 0u);
    // The text is the only member of its group. Replacing it removes the text and the group that
    // would be left empty, and the new line stands alone.
    const uint64_t first = converter.ReplaceHostEntity(alone, replacement);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(store.Find(single), nullptr);
    EXPECT_EQ(store.Find(alone), nullptr) << "the only member goes with its group";
    EXPECT_EQ(HostGetOwnerGroup(first), 0u);

    const uint64_t member = converter.CreateHostEntity(text.get(), 0);
    const uint64_t group =
        makeGroup({member, converter.CreateHostEntity(line.get(), 0), converter.CreateHostEntity(line.get(), 0)});
    ASSERT_NE(group, 0u);
    // Here two other members remain, so the group survives with a count of 2. The new entity does
    // not take the place of the old one in the group; a caller that wants it there has to add it.
    const uint64_t second = converter.ReplaceHostEntity(member, replacement);
    ASSERT_NE(second, 0u);
    EXPECT_NE(store.Find(group), nullptr);
    EXPECT_EQ(store.Find(member), nullptr);
    EXPECT_EQ(HostCountGroupMembers(group, 1), 2);
    EXPECT_EQ(HostGetOwnerGroup(second), 0u);
    EXPECT_EQ(converter.ReplaceHostEntity(0, replacement), 0u);
    EXPECT_EQ(converter.ReplaceHostEntity(second, nullptr), 0u);

    // A record the host refuses (an image without a shown part) leaves the old entity in place.
    BYTE refused[228] = {};
    hr::Set<uint16_t>(refused, hr::kType, hr::kImage);
    // The old entity may go only once the host has accepted its successor. Otherwise a refused
    // record would cost the drawing an entity without giving it a new one.
    EXPECT_EQ(converter.ReplaceHostEntity(second, refused), 0u);
    EXPECT_NE(store.Find(second), nullptr);
}

// A ring whose region fails at any host step gives back every host block at once and leaves no
// seed or region in the drawing.
TEST_F(JwImportConverterTest, ASolidThatFailsHalfWayKeepsNoHostMemory) {
    struct Step {
        UINT message;  // refused by the host
        LRESULT answer;
    };
    // The host's sign of failure differs by message: the first two requests fail with 0, the last
    // two with a value other than 0. The answers forced here have to match that, or the step would
    // count as a success.
    for (const Step step : {Step{kMsgBuildRegionLoop, 0}, Step{kMsgMakeOwnerGroup, 0}, Step{kMsgSetRegionOuterLoop, 1},
                            Step{kMsgAddRegionLoop, 1}}) {
        host->SetAnswer(step.message, step.answer);
        CJwRegion ring;
        ring.SetPenStyle(105);
        ring.SetCorner(0, 10, 20);
        ring.SetCorner(1, 10, 1);
        ring.SetCorner(3, 2 * kPi, 4);
        // The count of entities is taken before each attempt, so anything created on the way and
        // not deleted again shows as a difference. Host memory is held to zero live blocks
        // outright.
        const size_t before = host->Entities().Handles(drawing).size();
        EXPECT_EQ(converter.CreateHostSolid(&ring, 0), 0u) << step.message;
        EXPECT_EQ(host->Memory().LiveCount(), 0u) << step.message;
        EXPECT_EQ(host->Entities().Handles(drawing).size(), before) << step.message;
        // The forced answer is lifted again so that the next round gets past this step and fails
        // at its own.
        host->ClearAnswer(step.message);
    }
    // Each of the four attempts is counted as one solid left out, across the life of the
    // converter. The count is the only trace of the failure, since no error code is reported for
    // it.
    EXPECT_EQ(converter.GetSolidsLeftOut(), 4);
    EXPECT_TRUE(Codes().empty());
}

}  // namespace
