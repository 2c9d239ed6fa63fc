// The arc record filled from the host's circles, arcs, ellipses and elliptic arcs on export:
// angles from the direction vectors, the sweep signed by the direction flag. An arc's start and
// sweep are the angles the import turns back into exactly the host's directions.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/geo_constants.h"
#include "host/host_entity_record.h"
#include "jw/jw_arc.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_run_link.h"

namespace hr = host_record;

namespace {

// The angle of (x, y) from -pi to pi, pi when y is 0 or -0 and x negative; 0 for a zero
// vector. The arc tangent, not the arc cosine: that one loses the low bits of angles near 0
// and pi.
double SignedAngle(double x, double y) {
    if (x == 0 && y == 0) return 0;
    return std::atan2(y == 0 ? 0.0 : y, x);
}

// The end moved by a turn so that the sweep from the start runs counter-clockwise for direction
// flag 0 and clockwise for flag 1.
double TurnedEnd(double start, double end, uint16_t directionFlag) {
    if (directionFlag == 0 && end < start) end += kGeoTwoPi;
    if (directionFlag == 1 && end > start) end -= kGeoTwoPi;
    return end;
}

void CopyPen(const CJwCommonElem& source, CJwArc& arc) {
    arc.SetGroup(source.GetGroup())
        .SetLayer(source.GetLayer())
        .SetLayerGroup(source.GetLayerGroup())
        .SetPenColour(source.GetPenColour())
        .SetPenStyle(source.GetPenStyle())
        .SetPenWidth(source.GetPenWidth());
}

}  // namespace

int CJwArc::FromHostArc(const CJwCommonElem* source, const void* record, CJwArc* arc) {
    if (record == nullptr || arc == nullptr) return 0;
    if (source) CopyPen(*source, *arc);
    if (hr::Type(record) == hr::kArc) {
        const GeoPoint startDirection = hr::Point(record, hr::kArcStartCos);
        const GeoPoint endDirection = hr::Point(record, hr::kArcEndCos);
        auto angleOf = [](GeoPoint d) { return SignedAngle(d.x, d.y); };
        const double start = JwExactAngle(angleOf, startDirection, JwDirection, kJwAngleReach, kJwTurnRadians);
        // The import turns start + sweep into the end direction: the end is matched in the turn
        // the sweep reaches, then the sweep that adds up to it.
        const uint16_t turn = hr::Get<uint16_t>(record, hr::kArcDirection);
        auto sweepFor = [&](GeoPoint d) {
            return JwExactAngle([&](GeoPoint e) { return TurnedEnd(start, angleOf(e), turn); }, d, JwDirection) - start;
        };
        arc->SetStartAngle(start);
        arc->SetArcAngle(JwExactAngle(sweepFor, endDirection, [start](double a) { return JwDirection(start + a); }));
    } else {
        arc->SetStartAngle(0);
        arc->SetArcAngle(kGeoTwoPi);
    }
    arc->SetTilt(0);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    arc->SetCentre(centre.x, centre.y);
    arc->SetRadius(hr::Double(record, hr::kRadius));
    return 1;
}

namespace {

// An elliptic arc's ends as the host holds them: the start and end directions and the direction
// flag.
struct EllipticEnds {
    GeoPoint start;
    GeoPoint end;
    uint16_t turn = 0;
};

struct EllipticSweep {
    double start = 0;
    double sweep = 0;
};

// The direction the import gives the ellipse point at parameter p along the axis.
GeoPoint EllipseDirection(JwAxis axis, double ratio, double p) {
    return JwDirection(JwEllipsePointAngle(p, ratio) + axis.tilt);
}

// An ellipse along an axis as the searches for its ends' parameters see it: the direction the
// import gives each parameter and the first guess of the parameter of a direction. With a budget,
// each direction takes an evaluation of it; once none are left the direction is NaN, which no
// target equals, so that every search through it misses.
struct EllipseFrame {
    EllipseFrame(JwAxis a, double r, JwBudget* b = nullptr)
        : axis(a), ratio(r), c(std::cos(a.tilt)), s(std::sin(a.tilt)), budget(b) {}

    GeoPoint Direction(double p) const {
        if (budget != nullptr && !budget->Take()) return {NAN, NAN};
        return EllipseDirection(axis, ratio, p);
    }
    // The parameter of a direction in the ellipse's own frame, its minor axis stretched to the
    // major one.
    double Guess(GeoPoint d) const { return SignedAngle(d.x * c + d.y * s, (-d.x * s + d.y * c) / ratio); }
    // The sweep's first guess: the parameter of `d` in the turn the sweep from `start` reaches, as
    // JwExactAngle finds it, less the start.
    double SweepGuess(double start, GeoPoint d, uint16_t turn) const {
        return JwExactAngle([&](GeoPoint e) { return TurnedEnd(start, Guess(e), turn); }, d,
                            [this](double p) { return Direction(p); }, kJwEllipseReach) -
               start;
    }

    JwAxis axis;
    double ratio;
    double c;
    double s;
    JwBudget* budget;
};

// The start and sweep along the axis whose ellipse points lie in exactly the ends' directions, as
// JwExactAngle finds them.
EllipticSweep SweepFor(JwAxis axis, double ratio, const EllipticEnds& ends) {
    const EllipseFrame frame(axis, ratio);
    auto direction = [&](double p) { return frame.Direction(p); };
    const double start = JwExactAngle([&](GeoPoint d) { return frame.Guess(d); }, ends.start, direction,
                                      kJwEllipseReach, kJwTurnRadians);
    const double sweep = JwExactAngle([&](GeoPoint d) { return frame.SweepGuess(start, d, ends.turn); }, ends.end,
                                      [&](double s) { return direction(start + s); }, kJwEllipseReach);
    return {start, sweep};
}

// Whether the ends come back along the axis written with the start and sweep that SweepFor finds
// for them, decided by the first search of each: JwStableValue gives a target's own value from its
// first search alone (a later target's value gives that target, another direction, and its
// give-up the first guess, which the first search would have found). With `nearOnly` each
// parameter is looked for in the window next to its guess alone (JwValueInWindow), a few
// evaluations, where the search out to the reach takes hundreds: an axis that serves so serves
// (SweepFor's searches find the same values in the same windows first), one that does not may
// serve with a parameter farther out. Each direction takes an evaluation of `budget`; once none
// are left the axis does not serve.
bool Serves(double tilt, double ratio, const EllipticEnds& ends, JwBudget& budget, bool nearOnly) {
    if (!budget.Take()) return false;  // the frame along the tilt and the ends' guesses in it
    const EllipseFrame frame(JwAxis{0, tilt}, ratio, &budget);
    auto search = [nearOnly](double guess, auto hits, double period) {
        return nearOnly ? JwValueInWindow(guess, hits, kJwEllipseReach, period)
                        : JwValueNear(guess, hits, kJwEllipseReach, period);
    };
    auto gives = [&](GeoPoint d) { return [&frame, d](double p) { return JwSameResult(frame.Direction(p), d); }; };
    const auto start = search(frame.Guess(ends.start), gives(ends.start), kJwTurnRadians);
    if (!start) return false;
    std::optional<double> sweep;
    if (nearOnly) {
        const auto end = search(TurnedEnd(*start, frame.Guess(ends.end), ends.turn), gives(ends.end), 0);
        if (!end) return false;
        sweep = *end - *start;
    } else {
        sweep = frame.SweepGuess(*start, ends.end, ends.turn);
    }
    return search(
               *sweep, [&](double v) { return JwSameResult(frame.Direction(*start + v), ends.end); }, 0)
        .has_value();
}

// The ends the import gives an arc written with the axis, start and sweep.
EllipticEnds EndsOf(JwAxis axis, double ratio, EllipticSweep s, uint16_t turn) {
    return {EllipseDirection(axis, ratio, s.start), EllipseDirection(axis, ratio, s.start + s.sweep), turn};
}

bool SameEnds(const EllipticEnds& a, const EllipticEnds& b) {
    return JwSameResult(a.start, b.start) && JwSameResult(a.end, b.end);
}

// Tilts along which a parameter may give the start direction where its point lies next to the
// axis: there the import's arc cosine gives the point's angle e in steps far coarser than the
// tilts that give the axis end, so that a tilt gives the direction only where the angle a of the
// direction is e + tilt for one of the steps. Each step next to a - `tilt` gives one, a - e.
std::vector<double> TiltsForStart(double tilt, double ratio, GeoPoint startDirection) {
    // The direction's angle as the import makes it, near the point's angle plus the tilt.
    const double c = std::cos(tilt), s = std::sin(tilt);
    auto angleOf = [&](GeoPoint d) { return SignedAngle(d.x * c + d.y * s, -d.x * s + d.y * c) + tilt; };
    const double a = JwExactAngle(angleOf, startDirection, JwDirection);
    const double e = a - tilt;
    const double p = SignedAngle(std::cos(e), std::sin(e) / ratio);
    const double step = JwEllipsePointAngle(p, ratio);
    auto same = [&](double q) { return JwEllipsePointAngle(q, ratio) == step; };
    std::vector<double> tilts{a - step};
    auto add = [&](double pointAngle) {
        const double t = a - pointAngle;
        if (std::find(tilts.begin(), tilts.end(), t) == tilts.end()) tilts.push_back(t);
    };
    for (const double limit : {p - kJwEllipseReach, p + kJwEllipseReach}) {
        const double last = JwRunEnd(p, limit, same);
        const double beyond = std::nextafter(last, limit);
        if (beyond != last && std::isfinite(beyond)) add(JwEllipsePointAngle(beyond, ratio));
    }
    // The quotient whose arc cosine the import takes rounds the parameters next to p now up, now
    // down, so a step may lie among the parameters of its neighbours rather than past their runs:
    // the steps of the quotients next to this one are tried too.
    const JwEllipsePoint point = JwEllipsePointCosine(p, ratio);
    for (const int64_t n : {-1, 1, -2, 2}) {
        const double next = JwFromOrderedKey(JwOrderedKey(point.cosine) + n);
        if (std::fabs(next) <= 1) add(JwEllipseAngleOf(next, point.below));
    }
    return tilts;
}

struct EllipticRecord {
    GeoPoint centre;
    JwAxis axis;
    EllipticSweep sweep;
    int64_t evaluations = 0;  // what the searches for a serving axis took of their budgets
};

// The largest tilt that changes none of the values Serves computes along an axis for the ends,
// against the tilt 0: the ends' guesses in the ellipse's frame (each coordinate plus the other
// times the tilt, and those of the directions next to them that the searches go through) and the
// directions of the parameters (the point's angle plus the tilt, within the parameters' reach of
// the ends' angles), each of which an eighth of a unit in its last place leaves as it is. 0 where
// an end lies next to the axis or across it, where the point's angle may be near 0.
double UnfeltTilt(double ratio, const EllipticEnds& ends) {
    const double spread = 16 * kJwEllipseReach * std::max(ratio, 1 / ratio);
    double unfelt = INFINITY;
    for (const GeoPoint d : {ends.start, ends.end}) {
        const double x = std::fabs(d.x), y = std::fabs(d.y);
        const double small = std::min(x, y), large = std::max(x, y);
        if (!(small >= 2 * spread * large)) return 0;
        unfelt = std::min(unfelt, JwUlps(small / 2, 1) / (16 * large));
        unfelt = std::min(unfelt, JwUlps(std::atan2(small, large) - spread, 1) / 8);
    }
    return unfelt;
}

// The search for an axis along which one set of ends comes back, within one budget: first with
// each parameter looked for next to its guess alone, then out to its reach (Serves), so that the
// budget goes first to the many tilts that a few evaluations each tell; in each, next to the axis
// end's guess, then next to the tilts the start direction allows (TiltsForStart). Between the two,
// the windows of the tilts the start allows alone, with the parameters looked for out to their
// reach: next to the axis end the parameters that give the start may lie past the window of their
// guess, and the walk from the axis end's guess would spend the budget before it came to them.
// Each centre given, the one written first, takes those two passes before the next centre; the
// walks out to the parameters' reach follow from each centre. A group scale that gives the host
// centre from several centres (four at 1:0.3) would otherwise spend the budget on the first pass
// from every one of them before the windows of the first. Tilts too small to change any value the
// ends' searches compute (UnfeltTilt) serve as one another: once one of them has failed, the rest
// fail without an evaluation of their ends.
class ServingAxisSearch {
public:
    ServingAxisSearch(double ratio, const EllipticEnds& ends, JwBudget& budget)
        : m_ratio(ratio), m_ends(ends), m_budget(budget), m_unfelt(UnfeltTilt(ratio, ends)) {}

    struct Found {
        GeoPoint centre;
        JwAxis axis;
    };

    // The centre and axis through whose end the import gives `axisEnd`, the tilts the start allows
    // taken from the tilt `near`; none once the budget is spent.
    std::optional<Found> Find(const std::vector<GeoPoint>& centres, GeoPoint axisEnd, double scale, double near) {
        const std::vector<double> tilts = TiltsForStart(near, m_ratio, m_ends.start);
        std::vector<std::pair<GeoPoint, Pass>> steps;
        for (const GeoPoint centre : centres) {
            steps.push_back({centre, Pass{true, false}});
            steps.push_back({centre, Pass{false, true}});
        }
        for (const GeoPoint centre : centres) steps.push_back({centre, Pass{false, false}});
        for (const auto& [centre, pass] : steps) {
            if (m_budget.Spent()) return std::nullopt;
            if (const auto found = FindFrom(centre, axisEnd, scale, tilts, pass)) return found;
        }
        return std::nullopt;
    }

private:
    // A pass: whether each parameter is looked for next to its guess alone, and whether only the
    // windows of the tilts the start allows are tried, not the walks out from them and from the
    // guess.
    struct Pass {
        bool nearOnly;
        bool windowsOnly;
    };

    // One pass from one centre: next to the axis end's guess, then next to each of `tilts`.
    std::optional<Found> FindFrom(GeoPoint centre, GeoPoint axisEnd, double scale, const std::vector<double>& tilts,
                                  Pass pass) {
        const JwAxis guess = JwAxisGuess(centre, axisEnd, scale);
        auto serves = [&](double tilt) { return TiltServes(tilt, pass.nearOnly); };
        if (!pass.windowsOnly) {
            if (const auto axis = JwAxisNear(centre, axisEnd, guess, scale, serves, &m_budget)) {
                return Found{centre, *axis};
            }
        }
        for (const double tilt : tilts) {
            if (m_budget.Spent()) return std::nullopt;
            const JwAxis from{guess.radius, tilt};
            if (const auto axis = JwAxisNear(centre, axisEnd, from, scale, serves, &m_budget, pass.windowsOnly)) {
                return Found{centre, *axis};
            }
        }
        return std::nullopt;
    }

    bool TiltServes(double tilt, bool nearOnly) {
        const bool unfelt = std::fabs(tilt) <= m_unfelt;
        bool& failed = m_unfeltFailed[nearOnly ? 1 : 0];
        if (unfelt && failed) return false;
        const bool serves = Serves(tilt, m_ratio, m_ends, m_budget, nearOnly);
        if (unfelt && !serves) failed = true;
        return serves;
    }

    double m_ratio;
    const EllipticEnds& m_ends;
    JwBudget& m_budget;
    double m_unfelt;
    bool m_unfeltFailed[2] = {false, false};
};

// The centres next to `centre` that the import's multiplication by `scale` turns into the same
// host centre, `centre` first: the drawing's own may be another than the roundest written.
std::vector<GeoPoint> SameCentres(GeoPoint centre, double scale) {
    std::vector<GeoPoint> centres{centre};
    if (scale == 1) return centres;
    auto alike = [scale](double v) {
        std::vector<double> values{v};
        for (int64_t n = -kJwNearUlps - 1; n <= kJwNearUlps + 1; ++n) {
            const double w = JwFromOrderedKey(JwOrderedKey(v) + n);
            if (n != 0 && std::isfinite(w) && w * scale == v * scale) values.push_back(w);
        }
        return values;
    };
    for (const double x : alike(centre.x)) {
        for (const double y : alike(centre.y)) {
            if (x != centre.x || y != centre.y) centres.push_back({x, y});
        }
    }
    return centres;
}

// The centre, axis, start and sweep of an elliptic arc whose centre in JW units is `centre`, whose
// axis end the host holds at `axisEnd` and whose ends are `ends`. Next to an axis end the import's
// arc cosine gives the ellipse point's angle in steps of up to 1e-9 rad, so along one of the
// tilts that give the axis end exactly no parameter may give an end's direction, while along
// another (the one the drawing had) many do. The axis the plain search takes is kept where the
// ends come back along it; else the axis that serves the ends (ServingAxisSearch), from the centre
// given or another that gives the same host centre; else, as for a direction no parameter gives,
// the same for the ends that the plain axis's start and sweep give, which the next trip holds;
// else the plain one. A serving axis is searched for at most two sets of ends, each search within
// kJwServingEvaluations, so that an element's work is bounded however the searches in it nest.
// Each choice depends on the host's values alone, so the next trip, given back what it wrote,
// makes it again; given the ends the plain axis gave, it searches for them first, within the same
// budget as the search for them here.
EllipticRecord EllipticArcFor(GeoPoint centre, GeoPoint axisEnd, double scale, double ratio, const EllipticEnds& ends) {
    const JwAxis plain = JwExactAxis(centre, axisEnd, scale);
    const EllipticSweep plainSweep = SweepFor(plain, ratio, ends);
    const EllipticEnds given = EndsOf(plain, ratio, plainSweep, ends.turn);
    if (SameEnds(given, ends)) return {centre, plain, plainSweep};
    JwBudget forEnds(kJwServingEvaluations);
    ServingAxisSearch servingEnds(ratio, ends, forEnds);
    if (const auto found = servingEnds.Find(SameCentres(centre, scale), axisEnd, scale, plain.tilt)) {
        return {found->centre, found->axis, SweepFor(found->axis, ratio, ends), forEnds.Used()};
    }
    const EllipticSweep again = SweepFor(plain, ratio, given);
    if (SameEnds(EndsOf(plain, ratio, again, ends.turn), given)) return {centre, plain, plainSweep, forEnds.Used()};
    JwBudget forGiven(kJwServingEvaluations);
    ServingAxisSearch servingGiven(ratio, given, forGiven);
    const auto found = servingGiven.Find({centre}, axisEnd, scale, plain.tilt);
    const int64_t evaluations = forEnds.Used() + forGiven.Used();
    if (found) return {centre, found->axis, SweepFor(found->axis, ratio, given), evaluations};
    return {centre, plain, plainSweep, evaluations};
}

// A counter-clockwise sweep the import takes for an elliptic arc, not a whole ellipse: the writer
// has refused an arc whose directions' parameters lie within the angle tolerance of a whole turn
// (JwReadsWhole), but next to an axis end the search for the parameters that give the ends exactly
// may move the sweep by up to kJwEllipseReach, so a sweep it moved past that tolerance is brought
// back to the longest one short of it. The import then gives the end a bit off the host's, where it
// would have given a whole ellipse.
double ArcSweep(double sweep) {
    const double tolerance = JwAngleTolerance();
    if (!(kGeoTwoPi - sweep <= tolerance)) return sweep;
    double shorter = kGeoTwoPi - tolerance;
    while (kGeoTwoPi - shorter <= tolerance) shorter = std::nextafter(shorter, 0.0);
    return shorter;
}

}  // namespace

// The group number is copied as for circles and arcs, so that an elliptic arc of a polyline
// keeps the number the polyline's pieces share. Radius, tilt, start and sweep are the ones the
// import turns back into exactly the host's axis end and directions; an axis that points left
// keeps its tilt of pi, so a trip ends where it began.
int CJwEllipse::FromHostEllipse(const CJwCommonElem* source, const void* record, CJwArc* arc, double scale,
                                int64_t* evaluations) {
    if (evaluations != nullptr) *evaluations = 0;
    if (record == nullptr || arc == nullptr) return 0;
    if (source) CopyPen(*source, *arc);
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    const GeoPoint axisEnd = hr::Point(record, hr::kAxisEnd);
    const double ratio = hr::Double(record, hr::kAxisRatio);
    GeoPoint at = centre;
    JwAxis axis{};
    double start = 0;
    double sweep = kGeoTwoPi;
    if (hr::Type(record) == hr::kEllipticArc) {
        const EllipticEnds ends{hr::Point(record, hr::kEllipticStartCos), hr::Point(record, hr::kEllipticEndCos),
                                hr::Get<uint16_t>(record, hr::kEllipticDirection)};
        const EllipticRecord chosen = EllipticArcFor(centre, axisEnd, scale, ratio, ends);
        if (evaluations != nullptr) *evaluations = chosen.evaluations;
        at = chosen.centre;
        axis = chosen.axis;
        start = chosen.sweep.start;
        sweep = ArcSweep(chosen.sweep.sweep);
    } else {
        axis = JwExactAxis(centre, axisEnd, scale);
    }
    arc->SetCentre(at.x, at.y);
    arc->SetRadius(axis.radius);
    arc->SetStartAngle(start);
    arc->SetArcAngle(sweep);
    arc->SetTilt(axis.tilt);
    arc->SetFlatness(ratio);
    return 1;
}
