// The arc record filled from the host's circles, arcs, ellipses and elliptic arcs on export:
// angles from the direction vectors, the sweep signed by the direction flag. An arc's start and
// sweep are the angles the import turns back into exactly the host's directions.
#include <cmath>
#include <optional>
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
// give-up the first guess, which the first search would have found). Each direction takes an
// evaluation of `budget`; once none are left the axis does not serve.
bool Serves(JwAxis axis, double ratio, const EllipticEnds& ends, JwBudget& budget) {
    const EllipseFrame frame(axis, ratio, &budget);
    const auto start = JwValueNear(
        frame.Guess(ends.start), [&](double p) { return JwSameResult(frame.Direction(p), ends.start); },
        kJwEllipseReach, kJwTurnRadians);
    if (!start) return false;
    const double sweep = frame.SweepGuess(*start, ends.end, ends.turn);
    return JwValueNear(
               sweep, [&](double v) { return JwSameResult(frame.Direction(*start + v), ends.end); }, kJwEllipseReach)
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
    for (const double limit : {p - kJwEllipseReach, p + kJwEllipseReach}) {
        const double last = JwRunEnd(p, limit, same);
        const double beyond = std::nextafter(last, limit);
        if (beyond != last && std::isfinite(beyond)) tilts.push_back(a - JwEllipsePointAngle(beyond, ratio));
    }
    return tilts;
}

struct EllipticRecord {
    GeoPoint centre;
    JwAxis axis;
    EllipticSweep sweep;
    int64_t evaluations = 0;  // what the searches for a serving axis took of their budgets
};

// The axis through whose end the import gives `axisEnd` from `centre` and along which the ends
// `wanted` come back (Serves): the search next to the axis end's guess, then next to the tilts the
// start direction allows (TiltsForStart, from the tilt `near`). Each tilt tried and each direction
// evaluated takes an evaluation of `budget`; once none are left no axis is found.
std::optional<JwAxis> ServingAxis(GeoPoint centre, GeoPoint axisEnd, double scale, double ratio,
                                  const EllipticEnds& wanted, double near, JwBudget& budget) {
    auto serves = [&](JwAxis axis) { return Serves(axis, ratio, wanted, budget); };
    const JwAxis guess = JwAxisGuess(centre, axisEnd, scale);
    if (const auto axis = JwAxisNear(centre, axisEnd, guess, scale, serves, &budget)) return axis;
    for (const double tilt : TiltsForStart(near, ratio, wanted.start)) {
        if (budget.Spent()) break;
        if (const auto axis = JwAxisNear(centre, axisEnd, JwAxis{guess.radius, tilt}, scale, serves, &budget)) {
            return axis;
        }
    }
    return std::nullopt;
}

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
// ends come back along it; else the axis that serves the ends (ServingAxis), from the centre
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
    for (const GeoPoint at : SameCentres(centre, scale)) {
        if (const auto axis = ServingAxis(at, axisEnd, scale, ratio, ends, plain.tilt, forEnds)) {
            return {at, *axis, SweepFor(*axis, ratio, ends), forEnds.Used()};
        }
    }
    const EllipticSweep again = SweepFor(plain, ratio, given);
    if (SameEnds(EndsOf(plain, ratio, again, ends.turn), given)) return {centre, plain, plainSweep, forEnds.Used()};
    JwBudget forGiven(kJwServingEvaluations);
    const auto axis = ServingAxis(centre, axisEnd, scale, ratio, given, plain.tilt, forGiven);
    const int64_t evaluations = forEnds.Used() + forGiven.Used();
    if (axis) return {centre, *axis, SweepFor(*axis, ratio, given), evaluations};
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
