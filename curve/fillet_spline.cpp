// The fillet solvers with a spline second, from the point of the spline nearest to where the
// tangents at the two picks meet; the callback, the pieces and the closing steps that the
// crossing-based solvers share.
#include "curve/fillet_spline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "curve/curve_ops.h"
#include "curve/curve_roots.h"
#include "curve/curve_vectors.h"
#include "curve/fillet_arc.h"
#include "curve/fillet_nearest.h"
#include "curve/fillet_solvers.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_circle_ellipse.h"
#include "geometry/geo_intersect_dispatch.h"
#include "geometry/geo_intersect_primitives.h"
#include "geometry/geo_spline.h"
#include "geometry/geo_spline_search.h"
#include "geometry/geo_tangent.h"
#include "geometry/geo_transform.h"
#include "geometry/geo_vector.h"
#include "host/host_entity_builders.h"
#include "host/host_tolerance.h"

namespace hr = host_record;
using namespace curve_vec;

namespace {

// Counted in spline parameter units, so on a piece with a short range it can overshoot the end;
// FilletSplineDistance clamps for that.
constexpr double kFirstStep = 1.0;
constexpr double kNoValue = 1e50;  // ends a search without a root

bool PointAt(const GeoSplineRecord& spline, double t, GeoPoint* point, GeoPoint* derivative) {
    GeoSplinePointResult at;
    if (!GeoSplinePoint(spline, t, &at) || !GeoSplineDerivative(spline, t, derivative)) {
        return false;
    }
    *point = at.point;
    return true;
}

// Trims the first element at its touching point fa: a line keeps the part beyond fa from x, an
// arc or elliptic arc the part of its sweep away from x; circles and ellipses stay whole.
void TrimFirst(HostEntityRecord* first, GeoPoint fa, GeoPoint x) {
    const uint16_t type = hr::Type(first);
    if (type == hr::kLine) {
        // When fa lies between the line's start and x, the corner is on the end's side. For a line
        // from (0, 0) to (10, 0) with fa = (4, 0) and x = (6, 0), the part from 0 to 4 stays.
        if (GeoPointOnSegment(hr::Point(first, hr::kLineStart), x, fa)) {
            CurveTrimEnd(first, fa);
        } else {
            CurveTrimStart(first, fa);
        }
        return;
    }
    // A spline first has already been replaced by its working piece, which begins at the corner,
    // so the start is the side to cut and x plays no part.
    if (type == hr::kSpline) {
        CurveTrimStart(first, fa);
        return;
    }
    if (type != hr::kArc && type != hr::kEllipticArc) {
        return;
    }
    const bool arc = type == hr::kArc;
    const GeoPoint c = hr::Point(first, hr::kCentre);
    const GeoPoint start = hr::Point(first, arc ? hr::kArcStartCos : hr::kEllipticStartCos);
    const uint16_t flag = hr::Get<uint16_t>(first, arc ? hr::kArcDirection : hr::kEllipticDirection);
    // Asks whether fa is met on the way from the arc's start to x. With direction flag 0 a yes
    // means the corner lies towards the end, so the end is cut; a nonzero flag runs the arc the
    // other way and swaps the two cases.
    const bool inside = GeoDirectionInSweep(start, Unit(Sub(x, c)), Unit(Sub(fa, c))) == 1;
    if (inside == (flag == 0)) {
        CurveTrimEnd(first, fa);
    } else {
        CurveTrimStart(first, fa);
    }
}

// Copies a piece into a record buffer with arrays of its own; false (nothing handed out) when
// memory is refused.
bool CopyPiece(const GeoSplineRecord& piece, GeoSplineRecord* out) {
    if (GeoCopySpline(piece, out) == nullptr) {
        GeoFreeSplineArrays(out);
        return false;
    }
    return true;
}

// The record takes over the arrays of copy, so the caller must not free them. The record's old
// arrays go first, so copy must not share them, and any FilletSplineOf view of this record is dead
// afterwards. The type is set after the memcpy because that rewrites the head of the record.
void Replace(HostEntityRecord* record, const GeoSplineRecord& copy) {
    GeoFreeSplineArrays(record);
    std::memcpy(record, &copy, sizeof copy);
    hr::Set<uint16_t>(record, hr::kType, hr::kSpline);
}

// The arc is built in one fixed direction, so the turn sign decides which end comes first. With
// the corner at (0, 0), first along +x, spline along +y and R = 1, the sign is +1 and the centre
// (1, 1): running clockwise from fa at -90 degrees to fs at 180 gives the quarter that faces the
// corner. With sign -1 the angles are swapped to get that same quarter.
void BuildClockwiseArc(const FilletSplineRootData& context, GeoPoint fa, GeoPoint fs, HostEntityRecord* arc) {
    const GeoPoint c = context.offsetPoint;
    double theta1 = GeoVectorAtan2(Sub(fa, c));
    double theta2 = GeoVectorAtan2(Sub(fs, c));
    if (context.turnSign < 0) {
        std::swap(theta1, theta2);
    }
    HostBuildArcRecord(c, context.radius, theta1, theta2, 1, arc);
}

// The meeting point of the tangent lines at the two picks, nearest to pickFirst; false when
// they are parallel.
bool MeetingPoint(GeoPoint pickFirst, GeoPoint ta, GeoPoint pickSpline, GeoPoint ts, GeoPoint* q) {
    // Scratch line records let the general intersection routine do the work. Each is just as long
    // as its tangent vector, so the meeting point may lie on an extension.
    HostEntityRecord a{};
    HostEntityRecord b{};
    for (HostEntityRecord* line : {&a, &b}) {
        hr::Set<uint16_t>(line->bytes, hr::kType, hr::kLine);
    }
    hr::SetPoint(a.bytes, hr::kLineStart, pickFirst);
    hr::SetPoint(a.bytes, hr::kLineEnd, Add(pickFirst, ta));
    hr::SetPoint(b.bytes, hr::kLineStart, pickSpline);
    hr::SetPoint(b.bytes, hr::kLineEnd, Add(pickSpline, ts));
    return GeoNearestIntersection(a.bytes, b.bytes, pickFirst, q) == 1;
}

// A line, circle, arc, ellipse or elliptic arc first.
int32_t SolveWithSpline(GeoPoint pickFirst, GeoPoint pickSpline, double R, HostEntityRecord* arc,
                        HostEntityRecord* first, HostEntityRecord* spline) {
    const GeoSplineRecord S = FilletSplineOf(spline);
    GeoPoint ta = GeoTangentAt(first, pickFirst);
    GeoPoint ts = GeoTangentAt(spline, pickSpline);
    GeoPoint q;
    if (!MeetingPoint(pickFirst, ta, pickSpline, ts, &q)) {
        return 0;  // parallel tangents: no meeting point
    }
    GeoPoint pickOn;
    GeoPoint s0;
    double tPick;
    double tQ;
    // Both parameters are measured on the uncut spline, so comparing them tells on which side of
    // the cut the pick lies.
    if (!FilletNearestOnSpline(S, pickSpline, &pickOn, &tPick) || !FilletNearestOnSpline(S, q, &s0, &tQ)) {
        return 0;
    }
    FilletSplinePieces pieces;
    // With tQ = 3 and tPick = 1 the pick is on the first piece, which is then reversed; with tPick
    // = 5 the second piece is taken as it is. Either way the working piece starts at the cut and
    // runs towards the pick.
    if (!pieces.Cut(S, s0) || !pieces.Choose(tPick <= tQ)) {
        return 0;
    }
    // Both tangents are made to point from the meeting point towards their pick. Their cross
    // product then tells on which side of the first element the spline leaves, whatever way the
    // elements were drawn.
    ta = Scale(ta, CurveSign(GeoDot(Sub(pickFirst, q), ta)));
    ts = Scale(ts, CurveSign(GeoDot(Sub(pickSpline, q), ts)));
    FilletSplineRootData context{};
    context.radius = R;
    context.turnSign = FilletTurnSign(GeoCross(ta, ts));
    if (context.turnSign == 0) {
        return 0;
    }
    std::memcpy(context.other.bytes, first, sizeof context.other.bytes);
    // A shallow copy: the arrays still belong to pieces, which must outlive the search and the
    // finish.
    context.spline = *pieces.working;
    GeoPoint onPiece;
    double t;
    // The parameter is measured anew because tPick belongs to the uncut spline, and the working
    // piece may run backwards.
    if (!FilletNearestOnSpline(context.spline, pickSpline, &onPiece, &t)) {
        return 0;
    }
    if (!FilletSplineSearch(&context, t, CurveFindRoot)) {
        return 0;
    }
    GeoPoint fa;
    GeoPoint fs;
    double ignored;
    // The corner lies on the first element beyond fa towards the arc's other end: its point
    // nearest to fs tells the side to cut away. (The foot of the tangents' meeting point does
    // not: with picks far from the corner that point can lie beyond fa on the side to keep.)
    GeoPoint towardsCorner;
    // The search hands its result back through offsetPoint, the centre. The spline's touching
    // point is sought on the whole of S here; FilletSplineFinish then checks that both points
    // really lie at distance R.
    if (!FilletNearestOn(first, context.offsetPoint, &fa) ||
        !FilletNearestOnSpline(S, context.offsetPoint, &fs, &ignored) || !FilletNearestOn(first, fs, &towardsCorner)) {
        return 0;
    }
    return FilletSplineFinish(context, fa, fs, towardsCorner, arc, first, spline, *pieces.working);
}

}  // namespace

// Copies the record's head but not its arrays: the result shares them with the record, so it must
// not be freed and is unusable once Replace has run on that record.
GeoSplineRecord FilletSplineOf(const HostEntityRecord* record) {
    GeoSplineRecord spline;
    std::memcpy(&spline, record, sizeof spline);
    return spline;
}

bool FilletNearestOnSpline(const GeoSplineRecord& spline, GeoPoint p, GeoPoint* point, double* parameter) {
    return GeoNearestPointOnSpline(p, spline, point, parameter) == 1;
}

// Returns 0 for a NaN as well as for parallel directions, since both comparisons fail; the solvers
// take 0 as no fillet.
double FilletTurnSign(double cross) { return cross < 0 ? -1.0 : cross > 0 ? 1.0 : 0.0; }

// Sets cut only when both pieces own their arrays, since Release goes by that flag. An earlier cut
// is released first, so the object can be used again.
bool FilletSplinePieces::Cut(const GeoSplineRecord& spline, GeoPoint x) {
    Release();
    first = spline;
    second = spline;
    if (GeoSplitSpline(x, spline, &first, &second) == 1) {
        cut = true;
        return true;
    }
    // The pieces still point at the spline's own arrays: nothing of theirs may be freed here.
    GeoPoint start;
    GeoPoint end;
    GeoSplineEndPoint(&end, spline);
    GeoSplineStartPoint(&start, spline);
    if (!GeoPointsEqual(x, end) && !GeoPointsEqual(x, start)) {
        return false;
    }
    // A cut at an end point leaves one side empty, so both pieces become full copies. With x at
    // the start and the pick beyond it, Choose takes the second, which is the whole spline from x;
    // with x at the end it takes the first, reversed, which again begins at x.
    if (!CopyPiece(spline, &first)) {
        return false;
    }
    if (!CopyPiece(spline, &second)) {
        // Freed by hand, because cut is still false and Release would pass over it.
        GeoFreeSplineArrays(&first);
        return false;
    }
    cut = true;
    return true;
}

// Needs a successful Cut. Afterwards working begins at the cut point in both cases, which is why
// the later trims can cut at the start.
bool FilletSplinePieces::Choose(bool reversedFirst) {
    if (!reversedFirst) {
        working = &second;
        return true;
    }
    // Until the reversal succeeds this is a shallow copy sharing the arrays of first, so
    // haveReversed is set after it; setting it earlier would free those arrays twice.
    reversed = first;
    if (GeoReverseSpline(&first, &reversed) == 0) {
        return false;
    }
    haveReversed = true;
    working = &reversed;
    return true;
}

// The flags record which pieces own arrays, and clearing them makes a second call harmless.
// References taken from working end here.
void FilletSplinePieces::Release() {
    if (cut) {
        GeoFreeSplineArrays(&first);
        GeoFreeSplineArrays(&second);
    }
    if (haveReversed) {
        GeoFreeSplineArrays(&reversed);
    }
    cut = false;
    haveReversed = false;
    working = nullptr;
}

// Gives R minus the signed distance of the offset point from the other element. With that element
// along +x, the piece running up +y from (0, 0), sign +1 and R = 1, the point (0, 0.5) has its
// centre at (1, 0.5) and yields 0.5; (0, 1) yields 0, the fillet; (0, 3) yields -2.
double FilletSplineDistance(double t, void* context) {
    auto* data = static_cast<FilletSplineRootData*>(context);
    const GeoSplineRecord& S = data->spline;
    const double sigma = data->turnSign;
    const double lo = GeoSplineParamStart(S);
    const double hi = GeoSplineParamEnd(S);
    // The root finder's first step is not clamped; the piece has no points beyond its range.
    t = std::clamp(t, std::min(lo, hi), std::max(lo, hi));
    GeoPoint ps;
    GeoPoint ds;
    GeoPoint pt;
    GeoPoint dt;
    if (!PointAt(S, lo, &ps, &ds) || !PointAt(S, t, &pt, &dt)) {
        return kNoValue;
    }
    const HostEntityRecord* E = &data->other;
    // Orients the other element's tangent so that it makes the same turn towards the piece's
    // starting direction as the sign chosen from the picks. How that element was drawn then has no
    // effect.
    const double sE = sigma * CurveSign(GeoCross(GeoTangentAt(E, ps), ds));
    const GeoPoint C = Add(pt, Scale(Unit({sigma * dt.y, -sigma * dt.x}), data->radius));
    GeoPoint F;
    if (!FilletNearestOn(E, C, &F)) {
        return kNoValue;
    }
    const GeoPoint tf = Scale(GeoTangentAt(E, F), sE);
    const GeoPoint ne = {-sigma * tf.y, sigma * tf.x};
    // Stored after all queries have succeeded, so a failed evaluation leaves the previous centre
    // in place.
    data->offsetPoint = C;
    // The distance is signed by the normal ne: a centre on the wrong side of the element gives R
    // plus its distance instead of a false root.
    return std::fabs(data->radius) - GeoDot(Unit(ne), Sub(C, F));
}

int32_t FilletSplineFinish(const FilletSplineRootData& context, GeoPoint fa, GeoPoint fs, GeoPoint x,
                           HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* spline,
                           const GeoSplineRecord& piece, const GeoSplineRecord* firstPiece) {
    // The search may end on a centre whose nearest points lie elsewhere on the elements (another
    // part of the spline, an end of the working piece): the arc's ends would then be off them.
    const double r = std::fabs(context.radius);
    const double tol = HostGetDistanceTolerance();
    // Written as a negated <= so that a NaN distance is refused too.
    if (!(std::fabs(GeoDistance(context.offsetPoint, fa) - r) <= tol) ||
        !(std::fabs(GeoDistance(context.offsetPoint, fs) - r) <= tol)) {
        return 0;
    }
    GeoSplineRecord copy;
    GeoSplineRecord firstCopy;
    // All copies are made before anything is changed, so refused memory leaves the arc and both
    // elements as they were.
    if (!CopyPiece(piece, &copy)) {
        return 0;
    }
    if (firstPiece != nullptr && !CopyPiece(*firstPiece, &firstCopy)) {
        GeoFreeSplineArrays(&copy);
        return 0;
    }
    BuildClockwiseArc(context, fa, fs, arc);
    // The first record must hold its piece before TrimFirst cuts it; for a first element that is
    // no spline firstPiece is null and the record is trimmed as it stands.
    if (firstPiece != nullptr) {
        Replace(first, firstCopy);
    }
    Replace(spline, copy);
    TrimFirst(first, fa, x);
    // The piece begins at the corner side, so cutting its start at fs keeps the part that leads
    // away from the corner.
    CurveTrimStart(spline, fs);
    return 1;
}

// This and the next four solvers share SolveWithSpline, which needs no kind from its caller:
// TrimFirst reads it from the record.
int32_t FilletLineSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc, HostEntityRecord* first,
                         HostEntityRecord* spline) {
    return SolveWithSpline(p1, p2, R, arc, first, spline);
}
int32_t FilletCircleSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc, HostEntityRecord* first,
                           HostEntityRecord* spline) {
    return SolveWithSpline(p1, p2, R, arc, first, spline);
}
int32_t FilletArcSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc, HostEntityRecord* first,
                        HostEntityRecord* spline) {
    return SolveWithSpline(p1, p2, R, arc, first, spline);
}
int32_t FilletEllipseSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                            HostEntityRecord* first, HostEntityRecord* spline) {
    return SolveWithSpline(p1, p2, R, arc, first, spline);
}
int32_t FilletEllipticArcSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc,
                                HostEntityRecord* first, HostEntityRecord* spline) {
    return SolveWithSpline(p1, p2, R, arc, first, spline);
}

// Both splines are cut at their points nearest to the meeting point of the pick tangents, and the
// search runs along the second one's working piece.
int32_t FilletSplineSpline(GeoPoint p1, GeoPoint p2, GeoPoint, double R, HostEntityRecord* arc, HostEntityRecord* first,
                           HostEntityRecord* spline) {
    const GeoSplineRecord A = FilletSplineOf(first);
    const GeoSplineRecord B = FilletSplineOf(spline);
    GeoPoint on;
    double tA;
    double tB;
    GeoPoint va;
    GeoPoint vb;
    if (!FilletNearestOnSpline(A, p1, &on, &tA) || !FilletNearestOnSpline(B, p2, &on, &tB) ||
        !GeoSplineDerivative(A, tA, &va) || !GeoSplineDerivative(B, tB, &vb)) {
        return 0;
    }
    GeoPoint q;
    GeoIntersectLinesSnap(p1, Add(p1, va), p2, Add(p2, vb), &q);
    GeoPoint sa0;
    GeoPoint sb0;
    double tQA;
    double tQB;
    if (!FilletNearestOnSpline(A, q, &sa0, &tQA) || !FilletNearestOnSpline(B, q, &sb0, &tQB)) {
        return 0;
    }
    FilletSplinePieces piecesA;
    FilletSplinePieces piecesB;
    if (!piecesA.Cut(A, sa0) || !piecesB.Cut(B, sb0) || !piecesA.Choose(tA <= tQA) || !piecesB.Choose(tB <= tQB)) {
        return 0;
    }
    const GeoSplineRecord& pa = *piecesA.working;
    const GeoSplineRecord& pb = *piecesB.working;
    double tA1;
    double tB1;
    GeoPoint da;
    GeoPoint db;
    // Cutting and reversing may change the parameters, so the picks are located again on the
    // pieces. Both pieces run away from the corner, so these derivatives need no sign correction
    // before the cross product.
    if (!FilletNearestOnSpline(pa, p1, &on, &tA1) || !FilletNearestOnSpline(pb, p2, &on, &tB1) ||
        !GeoSplineDerivative(pa, tA1, &da) || !GeoSplineDerivative(pb, tB1, &db)) {
        return 0;
    }
    FilletSplineRootData context{};
    context.radius = R;
    context.turnSign = FilletTurnSign(GeoCross(da, db));
    if (context.turnSign == 0) {
        return 0;
    }
    // The search measures against the whole first spline, while the finish looks for the touching
    // point on its working piece alone. A centre that touches the discarded part fails the
    // distance check there.
    std::memcpy(context.other.bytes, first, sizeof context.other.bytes);
    context.spline = pb;
    if (!FilletSplineSearch(&context, tB1, CurveFindRoot)) {
        return 0;
    }
    return FilletTwoSplinesFinish(context, p1, arc, first, spline, pa, pb);
}

// The root finder is a parameter, so solvers can share this search with different finders. The
// root parameter stays in the local t; callers read the centre from the context's offsetPoint.
bool FilletSplineSearch(FilletSplineRootData* context, double t, FilletSplineRootFinder find) {
    double step = kFirstStep;
    const GeoSplineRecord& piece = context->spline;
    return find(GeoSplineParamStart(piece), GeoSplineParamEnd(piece), &t, &step, FilletSplineDistance, context) == 1;
}

int32_t FilletTwoSplinesFinish(const FilletSplineRootData& context, GeoPoint x, HostEntityRecord* arc,
                               HostEntityRecord* first, HostEntityRecord* spline, const GeoSplineRecord& pa,
                               const GeoSplineRecord& pb) {
    GeoPoint fa;
    GeoPoint fb;
    double ignored;
    // Touching points are sought on the pieces, not on the full splines, because the pieces are
    // what will replace the elements.
    if (!FilletNearestOnSpline(pa, context.offsetPoint, &fa, &ignored) ||
        !FilletNearestOnSpline(pb, context.offsetPoint, &fb, &ignored)) {
        return 0;
    }
    // x is passed on for form: the first record is a spline by the time it is trimmed, and that
    // branch of TrimFirst does not read it.
    return FilletSplineFinish(context, fa, fb, x, arc, first, spline, pb, &pa);
}
