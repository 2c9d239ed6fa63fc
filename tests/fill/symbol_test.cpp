// Symbols through the substitute host: the requests as a table over the trace (with the
// definition's box put in order and the refusals that send nothing), the walks of a figure, the
// explode of a reference with aspect ratio 2 and a nested reference, a symbol kept when nothing
// replaced it, a replaced definition's references registered again, and the attribute readers
// under the version gate.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fill/symbol.h"
#include "fill_test_support.h"
#include "host/host_ext_attr.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_symbols.h"

namespace {

using namespace fill_test;

// The record holds just its type and base point; a test that needs a box writes one into the bytes
// afterwards.
HostEntityRecord DefinitionRecord(GeoPoint base) {
    HostEntityRecord r = Typed(hr::kSymbolDefinition);
    hr::SetPoint(r.bytes, hr::kSymbolBase, base);
    return r;
}

// A reference record: scale, rotation in degrees, insertion point; layer and colour set.
HostEntityRecord ReferenceRecord(double scale, double degrees, GeoPoint at) {
    HostEntityRecord r = Typed(hr::kSymbolReference);
    hr::Set<double>(r.bytes, hr::kSymbolScale, scale);
    hr::SetPoint(r.bytes, hr::kSymbolCos, {std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180)});
    hr::SetPoint(r.bytes, hr::kSymbolInsertion, at);
    // These values mean "not set", so an exploded element keeps its own attribute. The explode
    // test overwrites the layer with 5 and finds 5 on the piece, but leaves the colour like this
    // and finds the element's own 4.
    hr::Set<uint16_t>(r.bytes, hr::kLayer, 0xFFFF);
    hr::Set<int16_t>(r.bytes, hr::kColour, hr::kNoColour);
    hr::Set<uint8_t>(r.bytes, hr::kLineType, hr::kNoLineType);
    hr::Set<uint8_t>(r.bytes, hr::kLineWidth, hr::kNoLineWidth);
    return r;
}

// Definitions are set up directly in the simulated host, while references go through the placing
// function under test. A fault in creating definitions therefore shows in the request test without
// upsetting the setup of the others.
class SymbolTest : public FillTest {
protected:
    uint64_t Define(GeoPoint base, const std::vector<HostEntityRecord>& elements) {
        // The vector holds pointers into the caller's records, so those must stay alive and
        // unmoved until the simulator call returns. Their order becomes the order of the figure's
        // elements, which the walk and explode tests rely on.
        std::vector<const void*> records;
        for (const HostEntityRecord& e : elements) records.push_back(e.bytes);
        const HostEntityRecord record = DefinitionRecord(base);
        return hostsim::SimDefineSymbol(host.Host(), drawing, record.bytes, records);
    }
    uint64_t Place(uint64_t definition, const HostEntityRecord& reference, double aspect = 1) {
        return uint64_t(SymbolPlaceReferenceWithAspect(definition, reference.bytes, aspect));
    }
    // The record carries the address of the data, so the buffer must be valid during the call and
    // hold at least length bytes. A failed ASSERT leaves just this helper; the calling test
    // carries on.
    void SetAttr(uint64_t owner, const char* name, const void* data, int32_t length) {
        HostExtAttrRecord record = HostMakeExtAttrRecord(kSymbolAttrId, name);
        record.length = length;
        record.data = reinterpret_cast<uintptr_t>(data);
        ASSERT_NE(HostSetExtAttr(kHostOwnerEntity, owner, &record), 0u);
    }
    void SetVersion(uint64_t owner, uint32_t version) { SetAttr(owner, "Symbol Version", &version, 4); }
    // Reads the listed entities in list order. The list still belongs to the caller, who can walk
    // it again, since the walk starts with a rewind, and has to free it.
    std::vector<HostEntityRecord> Entities(uint64_t list) {
        std::vector<HostEntityRecord> out;
        HostRewindEntityList(list);
        // The handle is kept signed so that a negative answer ends the loop as zero does; as an
        // unsigned value it would pass for a handle.
        for (int64_t e = HostNextListEntity(list); e > 0; e = HostNextListEntity(list)) {
            out.emplace_back();
            HostReadEntity(uint64_t(e), 0, out.back().bytes);
        }
        HostEndListIteration(list);
        return out;
    }
};

TEST_F(SymbolTest, RequestsCarryTheirBlocksAndRefuseWithoutSending) {
    HostEntityRecord definition = DefinitionRecord({1, 2});
    hr::Set<GeoBox>(definition.bytes, hr::kSymbolBox, GeoBox{10, 0, 0, 5});  // corners (10, 0) and (0, 5)
    const uint64_t made = uint64_t(SymbolCreateDefinition(0x77, definition.bytes));
    ASSERT_NE(made, 0u);
    const auto created = host.Trace().Of(kMsgCreateDefinition).back();
    // The 80 bytes of the definition record are followed by the 8-byte handle, 88 in all.
    ASSERT_EQ(created.request.size(), 88u);
    GeoBox box{};
    std::memcpy(&box, created.request.data() + hr::kSymbolBox, sizeof box);
    // Left and right are exchanged to give 0 and 10, and top becomes the larger y, 5, because y
    // grows upwards.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 0);
    uint64_t handle = 0;
    std::memcpy(&handle, created.request.data() + 80, 8);
    EXPECT_EQ(handle, 0x77u);

    const HostEntityRecord reference = ReferenceRecord(1, 0, {0, 0});
    const uint64_t placed = uint64_t(SymbolPlaceReference(made, reference.bytes));
    ASSERT_NE(placed, 0u);
    const auto place = host.Trace().Of(kMsgPlaceReference).back();
    // The reference record takes 96 bytes here and the aspect ratio follows as a double, 104 in
    // all. The call without an aspect argument must still send 1.0.
    ASSERT_EQ(place.request.size(), 104u);
    double aspect = 0;
    std::memcpy(&aspect, place.request.data() + 96, 8);
    EXPECT_EQ(aspect, 1.0);
    EXPECT_EQ(SymbolGetDefinition(placed), made);
    EXPECT_EQ(SymbolGetAspect(placed), 1.0);
    EXPECT_EQ(SymbolFirstReference(made), placed);
    // With one reference placed, the chain ends at once: zero means there is no next one.
    EXPECT_EQ(SymbolNextReference(made, placed), 0u);

    struct Case {
        const char* name;
        std::function<int64_t()> call;
        UINT message;
        WPARAM wparam;
        std::vector<uint64_t> slots;  // the request's 64-bit words; empty: the value as lparam
        // The default matches the first argument of the calls that pass 3; the last row passes 2
        // and overrides it.
        LPARAM lparam = 3;
    };
    // The arguments differ within a call so that a swap shows. The 2125 ex call (3, 4, 5) sends 3,
    // 5, 4: its third argument travels in the middle, where the plain call sends 0. The 2133 call
    // sends its two in reverse. In the 1861 rows wparam is 256 plus the item number, plus 512 when
    // flagged: 256 + 512 + 1 = 769.
    const Case sent[] = {
        {"2125", [] { return SymbolRequest2125(3, 4); }, kMsgSymbolRequest2125, 0, {3, 0, 4}},
        {"2125 ex", [] { return SymbolRequest2125Ex(3, 4, 5); }, kMsgSymbolRequest2125, 1, {3, 5, 4}},
        {"2133", [] { return SymbolRequest2133(3, 4); }, kMsgSymbolRequest2133, 0, {4, 3}},
        {"2136", [] { return SymbolRequest2136(3, 4); }, kMsgSymbol2136, 0, {3, 4}},
        {"2136 count", [] { return SymbolRequest2136Count(3, 2); }, kMsgSymbol2136, 1, {3, 2}},
        {"2136 w2", [] { return SymbolRequest2136W2(3); }, kMsgSymbol2136, 2, {}},
        {"2136 w3", [] { return SymbolRequest2136W3(3); }, kMsgSymbol2136, 3, {}},
        {"2137 w1", [] { return SymbolRequest2137(3); }, kMsgSymbol2137, 1, {}},
        {"2128", [] { return SymbolRequest2128(3); }, kMsgKeepLparam2128, 0, {}},
        {"1861 item 0", [] { return HostSend1861Item0(3, 0); }, kMsgKeepLparam1861, 256, {}},
        {"1861 item 1 flagged", [] { return HostSend1861Item1(3, 1); }, kMsgKeepLparam1861, 769, {}},
        {"1861 item 2", [] { return HostSend1861Item2(2, 0); }, kMsgKeepLparam1861, 258, {}, 2},
    };
    for (const Case& c : sent) {
        // Clearing before the call lets the count below prove that the call sent exactly one
        // message.
        host.Trace().Clear();
        c.call();
        const auto messages = host.Trace().Messages();
        ASSERT_EQ(messages.size(), 1u) << c.name;
        const auto m = host.Trace().Of(c.message).at(0);
        EXPECT_EQ(m.wparam, c.wparam) << c.name;
        if (c.slots.empty()) {
            EXPECT_EQ(m.lparam, c.lparam) << c.name;
        }
        for (size_t k = 0; k < c.slots.size(); ++k) {
            uint64_t word = 0;
            // The second word of a 2136 request is compared by its low four bytes alone. Since
            // word starts at zero, the shorter copy still gives the full value on a little-endian
            // machine.
            std::memcpy(&word, m.request.data() + 8 * k, k == 1 && c.message == kMsgSymbol2136 ? 4 : 8);
            EXPECT_EQ(word, c.slots[k]) << c.name << " word " << k;
        }
    }
    const HostEntityRecord line = Line({0, 0}, {1, 0});
    // The calls cover records of the wrong type, zero handles, a zero count and values outside an
    // item's range. Where a call takes several arguments, the others are usable ones from above,
    // so the refusal can be traced to the bad one.
    const std::function<int64_t()> refused[] = {
        [&] { return SymbolCreateDefinition(1, line.bytes); },
        [&] { return SymbolPlaceReference(made, definition.bytes); },
        [&] { return SymbolPlaceReferenceOnEntity(made, reference.bytes, 0, 0); },
        [] { return SymbolRequest2133(0, 4); },
        [] { return SymbolRequest2136Count(3, 0); },
        [] { return SymbolRequest2137(0); },
        [&] { return SymbolRequest2455(3, line.bytes); },
        [] { return HostSend1861Item1(16, 0); },
        [] { return HostSend1861Item2(3, 0); },
        [] { return int64_t(SymbolFirstElement(0, nullptr)); },
    };
    // An empty trace afterwards shows that the refusals were decided before anything reached the
    // host; a zero result alone could also be the host's answer.
    host.Trace().Clear();
    for (const auto& call : refused) EXPECT_EQ(call(), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

TEST_F(SymbolTest, TheElementWalkGivesTheFigureUnplaced) {
    const uint64_t definition = Define({0, 0}, {Line({0, 0}, {1, 0}), Circle({0, 0}, 1), PointAt({2, 2})});
    // The placement is far from neutral so that applying it by mistake would show: the point (2,
    // 2) would become (6, 6), then (-6, 6), then (44, 56).
    const uint64_t reference = Place(definition, ReferenceRecord(3, 90, {50, 50}));
    std::vector<uint16_t> types;
    HostEntityRecord buffer{};
    // The walk starts from the reference but yields the definition's elements. One buffer is
    // refilled at each step, and the step that returns zero must leave it alone, because the last
    // check reads it after the loop.
    for (uint64_t e = SymbolFirstElement(reference, &buffer); e != 0; e = SymbolNextElement(e, &buffer)) {
        types.push_back(hr::Type(buffer.bytes));
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{hr::kLine, hr::kCircle, hr::kPoint}));
    EXPECT_EQ(hr::Point(buffer.bytes, hr::kPointAt).x, 2);  // the last one read, as the figure holds it
}

TEST_F(SymbolTest, AReferenceWithAspectTwoAndANestedReferenceExplode) {
    const uint64_t inner = Define({0, 0}, {Line({0, 0}, {1, 1})});
    HostEntityRecord nested = ReferenceRecord(1, 0, {3, 1});
    const uint64_t nestedPlaced = Place(inner, nested, 0.5);
    HostEntityRecord line = Line({1, 1}, {3, 1});
    hr::Set<int16_t>(line.bytes, hr::kColour, 4);
    const uint64_t outer = Define({1, 1}, {line, Circle({1, 2}, 1)});
    // This moves the placed reference into the outer figure behind the line and the circle, so it
    // is the third element and comes out as the third piece.
    ASSERT_TRUE(hostsim::SimTakeIntoFigure(host.Host(), outer, nestedPlaced));
    HostEntityRecord reference = ReferenceRecord(2, 90, {10, 0});
    hr::Set<uint16_t>(reference.bytes, hr::kLayer, 5);
    const uint64_t placed = Place(outer, reference, 2);

    // The count is taken after all setup and still includes the reference about to be exploded;
    // the check at the end subtracts it and adds the three pieces.
    const size_t before = host->Entities().Handles(drawing).size();
    const uint64_t list = SymbolExplodeReference(placed);
    ASSERT_NE(list, 0u);
    const std::vector<HostEntityRecord> made = Entities(list);
    ASSERT_EQ(made.size(), 3u);
    // x is scaled by 2 and y by 4 about the base point (1, 1), turned a quarter and moved to (10, 0).
    EXPECT_EQ(hr::Type(made[0].bytes), hr::kLine);
    // The start is the base point itself, so it lands on the insertion point. The end goes (3, 1)
    // -> (2, 0) -> (4, 0) -> (0, 4) -> (10, 4).
    EXPECT_NEAR(hr::Point(made[0].bytes, hr::kLineStart).x, 10, 1e-12);
    EXPECT_NEAR(hr::Point(made[0].bytes, hr::kLineEnd).y, 4, 1e-12);
    EXPECT_NEAR(hr::Point(made[0].bytes, hr::kLineEnd).x, 10, 1e-12);
    EXPECT_EQ(hr::Layer(made[0].bytes), 5);
    EXPECT_EQ(hr::Get<int16_t>(made[0].bytes, hr::kColour), 4);  // the reference sets no colour
    // The circle of radius 1 becomes an ellipse of half axes 2 and 4 around (6, 0).
    EXPECT_EQ(hr::Type(made[1].bytes), hr::kEllipse);
    // The centre goes (1, 2) -> (0, 1) -> (0, 4) -> (-4, 0) -> (6, 0); the y factor is scale times
    // aspect, 2 * 2 = 4.
    EXPECT_NEAR(hr::Point(made[1].bytes, hr::kCentre).x, 6, 1e-12);
    EXPECT_NEAR(hr::Point(made[1].bytes, hr::kCentre).y, 0, 1e-12);
    // The nested reference is placed again, with its own definition and aspect ratio.
    EXPECT_EQ(hr::Type(made[2].bytes), hr::kSymbolReference);
    // The records read back carry no handle, so the list is walked again for the third one. The
    // size check above guarantees that three steps are possible.
    uint64_t newNested = 0;
    HostRewindEntityList(list);
    for (int k = 0; k < 3; ++k) newNested = uint64_t(HostNextListEntity(list));
    HostEndListIteration(list);
    EXPECT_EQ(SymbolGetDefinition(newNested), inner);
    EXPECT_EQ(SymbolGetAspect(newNested), 0.5);
    EXPECT_NEAR(hr::Point(made[2].bytes, hr::kSymbolInsertion).x, 10, 1e-12);  // (3, 1) -> (2, 0) -> (4, 0) -> (0, 4)
    EXPECT_NEAR(hr::Point(made[2].bytes, hr::kSymbolInsertion).y, 4, 1e-12);
    // Freeing the list does not remove the entities in it: the three pieces are still counted
    // below.
    HostFreeEntityList(list);
    EXPECT_EQ(host->Entities().Find(placed), nullptr);  // the reference is gone
    EXPECT_EQ(host->Entities().Handles(drawing).size(), before - 1 + 3);
}

TEST_F(SymbolTest, ASymbolStaysWhenNothingTookItsPlace) {
    const uint64_t definition = Define({0, 0}, {Line({0, 0}, {1, 0})});
    const uint64_t reference = Place(definition, ReferenceRecord(1, 0, {0, 0}));
    // The forced zero answer makes the host refuse the new line, so the explode has no replacement
    // and must keep the reference. The same reference is exploded again after the answer is
    // cleared, which shows that the failed attempt left it usable.
    host->SetAnswer(kMsgAddEntity, 0);
    EXPECT_EQ(SymbolExplodeEntity(reference), 0);
    EXPECT_NE(host->Entities().Find(reference), nullptr);
    host->ClearAnswer(kMsgAddEntity);
    EXPECT_EQ(SymbolExplodeEntity(reference), 1);
    EXPECT_EQ(host->Entities().Find(reference), nullptr);

    // An empty figure leaves nothing to wait for: the reference goes.
    const uint64_t empty = Define({0, 0}, {});
    const uint64_t emptyReference = Place(empty, ReferenceRecord(1, 0, {0, 0}));
    // The result is zero here as it was for the refused piece, so it cannot tell the two cases
    // apart; looking up the handle can.
    EXPECT_EQ(SymbolExplodeEntity(emptyReference), 0);
    EXPECT_EQ(host->Entities().Find(emptyReference), nullptr);

    // A definition explodes every reference of it and goes.
    const uint64_t twice = Define({0, 0}, {Line({0, 0}, {1, 0})});
    Place(twice, ReferenceRecord(1, 0, {0, 0}));
    Place(twice, ReferenceRecord(1, 0, {5, 0}));
    const size_t before = host->Entities().Handles(drawing).size();
    EXPECT_EQ(SymbolExplodeEntity(twice), 1);
    EXPECT_EQ(host->Entities().Find(twice), nullptr);
    EXPECT_EQ(host->Entities().Handles(drawing).size(), before + 2);
}

TEST_F(SymbolTest, AReplacedDefinitionRegistersItsReferencesAgain) {
    const uint64_t definition = Define({0, 0}, {Line({0, 0}, {1, 0})});
    const uint64_t a = Place(definition, ReferenceRecord(1, 0, {0, 0}));
    const uint64_t b = Place(definition, ReferenceRecord(1, 0, {5, 0}));
    // The new base (1, 1) differs from the old (0, 0), so reading the definition back proves that
    // the replacement took effect.
    HostEntityRecord record = DefinitionRecord({1, 1});
    // Placing the references may have sent messages of its own; clearing here limits the trace to
    // what the replacement sends.
    host.Trace().Clear();
    EXPECT_NE(SymbolReplaceDefinition(definition, record.bytes), 0u);
    std::vector<LPARAM> registered;
    for (const auto& m : host.Trace().Of(kMsgTakeIntoDrawing)) registered.push_back(m.lparam);
    // Other registrations may come first, so only the last two are fixed, in the order of
    // placement. The minimum of two also keeps size() - 2 from wrapping below zero.
    ASSERT_GE(registered.size(), 2u);
    EXPECT_EQ(registered[registered.size() - 2], LPARAM(a));
    EXPECT_EQ(registered.back(), LPARAM(b));
    uint8_t read[kSymbolRecordBytes] = {};
    ASSERT_EQ(SymbolReadDefinition(definition, read), 1);
    EXPECT_EQ(hr::Point(read, hr::kSymbolBase).x, 1);
    // The handle of a reference is not accepted as a definition, even though it belongs to one.
    EXPECT_EQ(SymbolReadDefinition(a, read), 0);
}

TEST_F(SymbolTest, AttributeReadersFollowTheVersionGateAndTheirRoom) {
    const uint64_t definition = Define({0, 0}, {Line({0, 0}, {1, 0})});
    const uint64_t reference = Place(definition, ReferenceRecord(2, 90, {10, 0}));
    char name[256];
    std::memset(name, 'N', sizeof name);  // no terminator within the stored length
    SetAttr(definition, "Symbol Name", name, 256);
    const std::string attribute1 = "Width\n120", attribute2 = "plain";
    // The extra byte stores the terminator. A newline divides the label from the value.
    SetAttr(definition, "Symbol Attribute 1", attribute1.c_str(), int32_t(attribute1.size() + 1));
    SetAttr(definition, "Symbol Attribute 2", attribute2.c_str(), int32_t(attribute2.size() + 1));
    const std::string own = "Width\n80";
    SetAttr(reference, "Symbol Attribute 1", own.c_str(), int32_t(own.size() + 1));
    const GeoPoint plumb[3] = {{1, 0}, {0, 2}, {3, 3}};
    SetAttr(definition, "Symbol Plumb Point", plumb, 40);  // two points and half of a third
    const double height = 7.5;
    SetAttr(definition, "Symbol Height", &height, 8);

    char buffer[300] = {}, label[16] = {}, value[16] = {};
    GeoPoint p{};
    // The attributes are already stored, so the zero results below come from the version alone. It
    // is set on the definition, and asking the reference gives the same number.
    SetVersion(definition, kSymbolTextVersion - 1);
    EXPECT_EQ(SymbolGetVersion(reference), kSymbolTextVersion - 1);
    EXPECT_EQ(SymbolGetName(reference, buffer, sizeof buffer), 0);
    EXPECT_EQ(SymbolGetAttribute(definition, 0, label, sizeof label, value, sizeof value), 0);
    EXPECT_EQ(SymbolGetPlumbPoint(definition, 0, &p), 0);
    EXPECT_EQ(SymbolGetHeight(reference), 7.5);  // not gated

    // Just the version changes, by one, so the gate opens at this exact value.
    SetVersion(definition, kSymbolTextVersion);
    ASSERT_EQ(SymbolGetName(reference, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(256, 'N'));  // bounded by the stored length
    // Room for four bytes gives three characters and the terminator. A shortened name still counts
    // as success, whereas no room at all fails because not even the terminator fits.
    EXPECT_EQ(SymbolGetName(reference, buffer, 4), 1);
    EXPECT_STREQ(buffer, "NNN");
    EXPECT_EQ(SymbolGetName(reference, buffer, 0), 0);

    // The definition's attribute; the reference's own only where its flag bit is set.
    ASSERT_EQ(SymbolGetAttribute(definition, 0, label, sizeof label, value, sizeof value), 1);
    EXPECT_STREQ(label, "Width");
    EXPECT_STREQ(value, "120");
    ASSERT_EQ(SymbolGetAttribute(reference, 0, label, sizeof label, value, sizeof value), 1);
    EXPECT_STREQ(value, "120");  // no flag: the definition's
    // Bit 0 stands for index 0. Once the reference has a flag word, a clear bit gives zero and
    // does not fall back: index 1 fails below although the definition holds "plain" there.
    const uint32_t flags = 1;
    SetAttr(reference, "Symbol Flag", &flags, 4);
    ASSERT_EQ(SymbolGetAttribute(reference, 0, label, sizeof label, value, sizeof value), 1);
    EXPECT_STREQ(value, "80");
    EXPECT_EQ(SymbolGetAttribute(reference, 1, label, sizeof label, value, sizeof value), 0);  // bit 1 clear
    ASSERT_EQ(SymbolGetAttribute(definition, 1, label, sizeof label, value, sizeof value), 1);
    // Text without a newline is all value and leaves the label empty.
    EXPECT_STREQ(label, "");
    EXPECT_STREQ(value, "plain");
    EXPECT_EQ(SymbolGetAttribute(definition, 1, label, 0, value, sizeof value), 0);
    EXPECT_EQ(SymbolGetAttribute(definition, 7, label, sizeof label, value, sizeof value), 0);

    // Plumb points: whole points only; a reference's are placed (scale 2, a quarter turn, (10, 0)).
    ASSERT_EQ(SymbolGetPlumbPoint(definition, 1, &p), 1);
    EXPECT_EQ(p.y, 2);
    // The stored 40 bytes hold two whole points of 16 bytes, so the valid indexes are 0 and 1; the
    // 8 bytes left over are ignored.
    EXPECT_EQ(SymbolGetPlumbPoint(definition, 2, &p), 0);
    ASSERT_EQ(SymbolGetPlumbPoint(reference, 0, &p), 1);
    // The first point goes (1, 0) -> (2, 0) -> (0, 2) -> (10, 2).
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
    const HostEntityRecord lineRecord = Line({0, 0}, {1, 0});
    const uint64_t plain = HostAddEntity(const_cast<uint8_t*>(lineRecord.bytes));
    // An entity without symbol attributes reads as version 0 and height 0.0, so a caller cannot
    // tell a missing height from a stored zero.
    EXPECT_EQ(SymbolGetVersion(plain), 0u);
    EXPECT_EQ(SymbolGetHeight(plain), 0.0);
}

}  // namespace
