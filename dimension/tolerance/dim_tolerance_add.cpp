// Adding tolerance texts to a standing dimension: the request checked and permitted, room made
// beside the value text (the text recentred or the carrier extended), the texts created under size
// mode 1 with the mode given back on every exit, and their removal remembering the width.
#include "dimension/tolerance/dim_tolerance_add.h"

#include <cmath>
#include <cstring>

#include "dimension/attributes/dim_kind_category.h"
#include "dimension/generate/dim_output.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/search/dim_search_state.h"
#include "dimension/text/dim_carrier.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_width.h"
#include "dimension/text/dim_value_group_records.h"
#include "dimension/text/dim_value_text.h"
#include "dimension/tolerance/dim_fit_table.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_place.h"
#include "dimension/tolerance/dim_tolerance_read.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "host/host_command_state.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_layers.h"

namespace {

using namespace host_record;

// Adds, measures and removes the tolerance texts that follow a dimension's value text. An addition
// runs permission, measuring, room and creation in that order: measuring may rewrite the request's
// texts, and making room may move the value text from whose corner the new ones are placed.
// Removal measures the old texts before deleting them and keeps their half width in the module
// state, where a later addition in mode 1 takes it with a minus sign to undo the room. Permission,
// removal and measuring of existing texts also refresh the shared current text set.
constexpr double kHalfPi = 1.5707963267948966;

// A reference into the module state, not a copy, so what the removal writes is seen by other users
// of that state.
double& g_removedWidth = DimToleranceModule().removedWidth;

// Element 0 is refused before the host is asked. After a false answer the record's bytes must not
// be used.
bool ReadRecord(uint64_t element, uint8_t* record) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

GeoPoint Along(GeoPoint p, double length, double angle) {
    return {p.x + length * std::cos(angle), p.y + length * std::sin(angle)};
}

// The request's texts terminated within their fields (the caller may fill them).
void Terminate(DimToleranceRequest* request) {
    // At most 9, 15 and 21 bytes of text remain, so the scans for a terminator that follow stay
    // inside each field.
    request->fitClass[sizeof request->fitClass - 1] = '\0';
    request->upper[sizeof request->upper - 1] = '\0';
    request->lower[sizeof request->lower - 1] = '\0';
}

// Every "S" of a deviation text stands for a blank.
void BlankAllS(char* text) {
    // Steps by whole characters, so a trailing byte of a multi-byte character that happens to
    // equal "S" is not changed.
    for (char* p = text; *p != '\0'; p += DimCharBytes(p)) {
        if (*p == 'S') *p = ' ';
    }
}

// The string of a text element into a request field; the field stays empty without one.
void TakeString(uint64_t element, char* out, size_t bytes) {
    uint8_t r[kHostEntityRecordBytes];
    if (ReadRecord(element, r) && Text(r) != nullptr) DimCopyCut(out, Text(r), bytes - 1);
}

GeoPoint EndBase(const uint8_t* record) {
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    return c3;
}

// Moves a text by a vector, writes it back and redraws it.
void MoveText(uint64_t text, uint8_t* record, GeoPoint by) {
    // The frame is recomputed after the origin changes and before the write, so the stored record
    // agrees with itself. The caller's buffer holds the new position afterwards.
    const GeoPoint base = Point(record, kOrigin);
    SetPoint(record, kOrigin, {base.x + by.x, base.y + by.y});
    GeoUpdateTextFrame(record);
    DimReplaceElement(text, 0, record);
    HostRedrawEntity(text, 0);
}

bool IsDimensionLineKind(uint16_t kind) {
    for (uint16_t k : {107, 112, 113, 120, 127, 152, 153, 163, 164, 312, 313}) {
        if (k == kind) return true;
    }
    return false;
}

// The host's size mode, set to 1 while the texts are created and given back on every exit.
class SizeModeOne {
public:
    SizeModeOne() : saved_(HostGetSizeMode()) { HostSetSizeMode(1); }
    ~SizeModeOne() { HostSetSizeMode(static_cast<uint16_t>(saved_)); }
    // A copy would give the mode back a second time, possibly while texts are still being created.
    SizeModeOne(const SizeModeOne&) = delete;
    SizeModeOne& operator=(const SizeModeOne&) = delete;

private:
    int32_t saved_;
};

}  // namespace

int32_t DimCanAddToleranceTexts(uint64_t element, int16_t type) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record) || Type(record) != kText) return 0;
    const uint16_t kind = Get<uint16_t>(record, kKind);
    // These are the kinds DimSetToleranceTexts gives to its own texts (101 and 103 upper, 102 and
    // 104 lower, 105 fit class), so a tolerance text cannot receive a tolerance itself.
    if (kind >= 101 && kind <= 105) return 0;
    const int32_t category = DimGetKindCategory(kind);
    if (type == 1 && (category == 0 || category == 3 || category == 4)) return 0;
    // Only a text whose value record says that it has no tolerance yet.
    if (DimHasAnyValueRecord(element) == 0) return 0;
    // The reader's answer 1 permits the addition; 0, which removal and measuring take as texts
    // read back, refuses it. The call also fills the shared text set.
    return DimReadToleranceTexts(element, DimCurrentToleranceTextSet()) == 1 ? 1 : 0;
}

// Changes the request as well as measuring it: the type may be derived, "S" becomes a blank and
// two equal deviations may become one plus-minus text. DimSetToleranceTexts creates its texts from
// the request in that changed state.
double DimMeasureToleranceRequest(uint64_t text, DimToleranceRequest* request) {
    Terminate(request);
    if (request->mode == 0 && request->type == 0) return 0;
    if (request->mode == 1) request->type = request->fitClass[0] != '\0' ? 1 : 2;
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(text, record)) return 0;
    const double height = Get<double>(record, kHeight);
    DimSignText sign;
    const DimToleranceSettings s = DimReadToleranceSettings();
    const bool fit = request->type == 1 && request->fitClass[0] != '\0';
    // Each gap counts once: the one before the class only with a class, the one before the
    // deviations when at least one of them is given.
    double w = (fit ? s.gapFit : 0) + (request->upper[0] != '\0' || request->lower[0] != '\0' ? s.gapTol : 0);
    bool symmetric = request->lower[0] == 'T' || (request->type == 2 && request->symmetric == 1);
    // Called for its effect too: on equal magnitudes it rewrites the upper text to the sign and
    // the value, which must happen before the widths are taken.
    if (request->type == 1 && request->symmetric == 1 && DimSymmetricTest(request->upper, request->lower, sign.Get())) {
        symmetric = true;
    }
    if (fit) w += DimMeasureTextWidth(request->fitClass, record, height);
    double upper = 0, lower = 0;
    if (DimTextCharCount(request->upper) > 0) {
        BlankAllS(request->upper);
        // A plus-minus text stands at the full height of the value, separate deviations at the
        // reduced height.
        upper = DimMeasureTextWidth(request->upper, record, symmetric ? height : s.factor * height);
    }
    if (DimTextCharCount(request->lower) > 0) {
        BlankAllS(request->lower);
        lower = DimMeasureTextWidth(request->lower, record, s.factor * height);
    }
    // Upper and lower stand one above the other, so only the wider counts. With a deviation gap of
    // 1 and widths 6 and 8 the sum is 9 and the answer 4.5; a class 3 wide with a gap of 1 makes
    // it 13 and 6.5.
    w += symmetric ? upper : (upper > lower ? upper : lower);
    return w > 0 ? w / 2 : w;
}

namespace {

// No carrier: with the recentre flag the text is centred over its dimension line (and moved back by
// the half width in request mode 0). Answers 0.
int32_t Recentre(uint64_t text, uint8_t* value, double halfWidth, const DimToleranceRequest* request) {
    if (request->recentre != 1) return 0;
    const uint64_t group = HostGetOwnerGroup(text);
    // The line is taken to be the group member the host gives next after the text; a text without
    // a group, or a member of another type or kind, leaves everything in place.
    const uint64_t line = group != 0 ? HostNextGroupMemberVariant(text) : 0;
    uint8_t m[kHostEntityRecordBytes];
    if (!ReadRecord(line, m)) return 0;
    const double t = DimTextDirectionAngle(value);
    const GeoPoint back{-halfWidth * std::cos(t), -halfWidth * std::sin(t)};
    const uint16_t kind = Get<uint16_t>(m, kKind);
    if (Type(m) == kLine && IsDimensionLineKind(kind)) {
        const GeoPoint start = Point(m, kLineStart), end = Point(m, kLineEnd);
        const GeoPoint base = Point(value, kOrigin);
        const GeoPoint foot = DimPerpendicularFoot(start, end, base, 0);
        // The offset from foot to base is kept, so the text slides along the line without changing
        // its distance. For a line from (0,0) to (10,0) and a base (2,1) the foot is (2,0) and the
        // target (5,1); in mode 0, with half width 1.5 and direction 0, it becomes (3.5,1).
        GeoPoint to{(start.x + end.x) / 2 + base.x - foot.x, (start.y + end.y) / 2 + base.y - foot.y};
        if (request->mode == 0) to = {to.x + back.x, to.y + back.y};
        MoveText(text, value, {to.x - base.x, to.y - base.y});
    } else if (Type(m) == kArc && (kind == 131 || kind == 132)) {
        // In mode 1 the zero vector moves nothing, but the text is still written back and redrawn.
        MoveText(text, value, request->mode == 0 ? back : GeoPoint{0, 0});
    }
    return 0;
}

// The side of an angular value text below its arc's centre, and of a kind-108/109 text by its
// carrier's direction, taken afresh.
int32_t CarrierSide(const uint8_t* value, const uint8_t* carrier, int32_t side) {
    const uint16_t kind = Get<uint16_t>(value, kKind);
    if (kind >= 133 && kind <= 136) {
        return Point(value, kOrigin).y < Get<double>(carrier, 40) ? -side : side;
    }
    if (kind == 108 || kind == 109) {
        const GeoPoint start = Point(carrier, kLineStart), end = Point(carrier, kLineEnd);
        // The start-end flag decides from which end the carrier's direction is taken; the side
        // passed in is ignored for these kinds.
        double a = carrier[kStartLineEnd] != 0 ? GeoPointAngle(start, end) : GeoPointAngle(end, start);
        if (a < 0) a += 4 * kHalfPi;
        // Directions above 90 and up to 270 degrees give -1. For example -135 degrees becomes 225
        // and gives -1, while 90 itself gives 1.
        return a > kHalfPi && a <= 3 * kHalfPi ? -1 : 1;
    }
    return side;
}

}  // namespace

int32_t DimMakeRoomForTolerance(uint64_t text, double halfWidth, const DimToleranceRequest* request) {
    uint8_t value[kHostEntityRecordBytes];
    if (!ReadRecord(text, value)) return 0;
    const double scale = HostGetDrawingScale() > 0 ? HostGetDrawingScale() : 1.0;
    int32_t auxiliary = 0, form = 0, side = 0;
    DimClassifyTextPlacement(text, &auxiliary, &form, &side);
    // Must come before any move, since it passes on the origin the text has now.
    DimSetRebuildShift(Point(value, kOrigin), 1 / scale, 0, halfWidth);
    const uint64_t carrier = DimFindTextCarrier(text, auxiliary, &form);
    uint8_t c[kHostEntityRecordBytes];
    // Carrier 0 means there is none and leads to the recentring; a carrier that cannot be read
    // ends the call with nothing moved.
    if (!ReadRecord(carrier, c)) return carrier == 0 ? Recentre(text, value, halfWidth, request) : 0;

    const double t = DimTextDirectionAngle(value);
    if (CarrierSide(value, c, side) == -1) {
        // The text gives way by the whole added width, twice the half width. A negative half
        // width, as in mode 1, moves it forward again.
        MoveText(text, value, {-2 * halfWidth * std::cos(t), -2 * halfWidth * std::sin(t)});
    }
    if (Type(c) != kLine || (form != 0 && form != 2)) return 1;
    const GeoPoint start = Point(c, kLineStart), end = Point(c, kLineEnd);
    if (form == 0) {
        // The end is pushed away from the opposite one. In the other branch a line from (0,0) to
        // (10,0) with half width 1.5 gets its end at (13,0), and with -1.5 at (7,0).
        SetPoint(c, kLineStart, Along(start, 2 * halfWidth, GeoPointAngle(end, start)));
    } else {
        SetPoint(c, kLineEnd, Along(end, 2 * halfWidth, GeoPointAngle(start, end)));
    }
    // The old picture is erased while the stored record still describes it.
    HostEraseEntityDisplay(carrier, 0);
    DimReplaceElement(carrier, 0, c);
    HostRedrawEntity(carrier, 0);
    return 1;
}

int32_t DimSetToleranceTexts(uint64_t text, DimToleranceRequest* request) {
    Terminate(request);
    if (DimCanAddToleranceTexts(text, request->type) == 0) return 0;
    double w = DimMeasureToleranceRequest(text, request);
    if (w <= 0 && request->mode == 0) return 0;
    // The measured width is dropped here, but the measuring was still needed for its changes to
    // the request.
    if (request->mode == 1) w = -g_removedWidth;
    const uint64_t group = HostGetOwnerGroup(text);
    // The answer is not tested: 0 also stands for a text without a carrier, which does not prevent
    // the creation.
    DimMakeRoomForTolerance(text, w, request);

    const DimToleranceSettings s = DimReadToleranceSettings();
    SizeModeOne sizeMode;
    DimSetCurrentText(text);
    uint8_t value[kHostEntityRecordBytes];
    // Read only now because making room may have moved the text.
    if (!ReadRecord(text, value)) return 0;
    const GeoPoint end = EndBase(value);
    const double t = DimTextDirectionAngle(value);
    const double height = Get<double>(value, kHeight);
    const double small = s.factor * height;
    const double d = 0.2 / s.scale;

    bool plusMinus = request->lower[0] == 'T' || request->symmetric == 1;
    uint16_t upperKind = 101, lowerKind = 102;
    // The plus-minus form is a single text, so the lower one is emptied, and a marker in it with
    // it. The "U" test below therefore sees only separate deviations.
    if (plusMinus) request->lower[0] = '\0';
    if (request->lower[0] == 'U') {
        upperKind = 103;
        request->lower[0] = '\0';
    }
    if (request->upper[0] == 'D') {
        lowerKind = 104;
        request->upper[0] = '\0';
    }

    DimValueRecord record{};
    record.element = text;
    const bool haveRecord = DimReadValueRecord(&record) == 1;
    // Stores the record after each stage, so a later failure still leaves the texts created so far
    // listed. Without a record that could be read, nothing is stored.
    const auto write = [&]() {
        if (!haveRecord) return;
        record.tableFile[0] = '\0';
        DimStoreValueRecord(&record);
    };
    Set<double>(value, kOffsetX, 0);
    Set<double>(value, kOffsetY, 0);
    const bool fit = request->type == 1 && request->fitClass[0] != '\0';
    GeoPoint p = Along(end, fit ? s.gapFit : s.gapTol, t);

    // A copy of the value text as a part of the text's group; 0 when it was not created.
    uint8_t part[kHostEntityRecordBytes];
    // The laid-out record stays in `part` after the call, so the end of the text just created can
    // be taken from it.
    const auto output = [&](uint16_t kind, const char* string, GeoPoint base, double h) -> uint64_t {
        std::memcpy(part, value, sizeof part);
        DimLayOutToleranceText(part, kind, string, base, h);
        const uint64_t created = DimOutputElement(part);
        if (created != 0) {
            HostRedrawEntity(created, 0);
            if (group != 0) HostAddToGroup(reinterpret_cast<const void*>(group), created, 0);
        }
        return created;
    };

    if (fit) {
        const uint64_t created = output(105, request->fitClass, p, height);
        // Leaves before the first store, so the value record keeps its old contents.
        if (created == 0) return 0;
        record.fitClassText = created;
        DimCopyCut(record.fitClass, request->fitClass, sizeof record.fitClass - 1);
        p = Along(EndBase(part), s.gapTol, t);
    } else {
        record.fitClassText = 0;
    }
    record.toleranceFlag = plusMinus ? 1 : 0;
    record.toleranceKind = request->type == 1 ? (request->symmetric == 1 ? 4 : 2) : 1;
    // Stored before the deviations, because a request with a class alone ends below without
    // another store.
    write();

    double upperHeight = height;
    if (!plusMinus) {
        upperHeight = small;
        if (request->lower[0] != '\0') {
            // With direction 0, p (10,0), small height 3, d 0.2 and a gap of 1, the lower text is
            // based at (10,-0.2) and the upper one 4 higher, at (10,3.8). Without a lower text the
            // upper one rises from p itself.
            p = Along(p, d, t - kHalfPi);
            const uint64_t created = output(lowerKind, request->lower, p, small);
            record.upperText = 0;
            record.lowerText = created;
            write();
            if (created == 0) return 0;
        }
        if (request->upper[0] == '\0') return 1;
        p = Along(p, small + s.gapUD, t + kHalfPi);
    } else if (request->upper[0] == '\0') {
        return 1;
    }
    const uint64_t created = output(upperKind, request->upper, p, upperHeight);
    record.upperText = created;
    write();
    return created != 0 ? 1 : 0;
}

int32_t DimRemoveToleranceTexts(uint64_t text) {
    // Cleared first, so a removal that fails leaves 0 and not the width of an earlier one.
    g_removedWidth = 0;
    DimToleranceTextSet* set = DimCurrentToleranceTextSet();
    if (DimReadToleranceTexts(text, set) != 0) return 0;
    DimToleranceRequest request{};
    request.mode = 1;
    TakeString(set->fitText, request.fitClass, sizeof request.fitClass);
    TakeString(set->upperText, request.upper, sizeof request.upper);
    TakeString(set->lowerText, request.lower, sizeof request.lower);
    // Must precede the deletion: the strings and the width come from elements that still exist.
    g_removedWidth = DimMeasureToleranceRequest(text, &request);
    DimToleranceTextSet copy = *set;
    DimDeleteToleranceTexts(&copy);
    return 1;
}

double DimMeasureExistingTolerance(uint64_t text) {
    DimToleranceRequest request{};
    DimToleranceTextSet* set = DimCurrentToleranceTextSet();
    if (DimReadToleranceTexts(text, set) != 0) return 0;
    // Type and symmetry come from the text set, as the request stays in mode 0. Only the local
    // request is rewritten; the texts and the remembered width are left alone.
    request.type = set->fitClass[0] != '\0' ? 1 : 2;
    request.symmetric = set->symmetric;
    if (request.type == 1) TakeString(set->fitText, request.fitClass, sizeof request.fitClass);
    TakeString(set->upperText, request.upper, sizeof request.upper);
    TakeString(set->lowerText, request.lower, sizeof request.lower);
    return DimMeasureToleranceRequest(text, &request);
}

int32_t DimFillRequestFromFitTable(DimToleranceRequest* request) {
    if (request->type != 1) return 0;
    Terminate(request);
    DimFitLookupBlock block{};
    DimGetFitTablePath(kDimFitTableCurrent, block.path);
    DimCopyCut(block.fitClass, request->fitClass, sizeof block.fitClass - 1);
    block.size = request->value;
    // Any answer but 0 leaves the request's deviations as the caller gave them.
    if (DimLookupFitClass(&block) != 0) return 0;
    DimCopyCut(request->upper, block.upperText, sizeof block.upperText - 1);
    DimCopyCut(request->lower, block.lowerText, sizeof block.lowerText - 1);
    return 1;
}

double DimGetRemovedToleranceWidth() { return g_removedWidth; }

int32_t DimToleranceStub(int64_t, int64_t, int64_t, int64_t) { return 1; }
