// The root search of the fillet solvers with a spline, and the working pieces they share: a
// point runs along the spline at distance R on the side the turn sign gives, by the spline's own
// parameter, and the callback measures how far it is from lying at R from the other element
// along that element's normal. The search runs on a working piece that begins at a cut point and
// leads towards the spline's pick.
#pragma once

#include <cstdint>

#include "geometry/geo_records.h"
#include "host/host_entity_record.h"

struct FilletSplineRootData {
    GeoPoint offsetPoint;  // written by every evaluation; the fillet centre after the search
    double radius;
    double turnSign;         // +1: the offset point lies right of the spline's travel, -1 left
    HostEntityRecord other;  // the element the spline meets
    GeoSplineRecord spline;  // the working piece (its arrays are shared, not owned)
};

// |R| minus the distance of the offset point at t from the other element along its normal on the
// spline's side; a root-finder callback over a FilletSplineRootData. A parameter outside the
// piece's range is taken at the nearer end of the range.
double FilletSplineDistance(double t, void* context);

// The pieces of a spline cut at a point on it, and the working piece among them. Every array is
// host memory that Release gives back.
struct FilletSplinePieces {
    GeoSplineRecord first{};     // from the spline's start to the cut
    GeoSplineRecord second{};    // from the cut to the spline's end
    GeoSplineRecord reversed{};  // the first piece run backwards, when it is the working piece
    bool cut = false;
    bool haveReversed = false;
    const GeoSplineRecord* working = nullptr;

    // Splits at x, or takes two whole copies when x is an end point; false when neither works.
    bool Cut(const GeoSplineRecord& spline, GeoPoint x);
    // The working piece: the second piece, or (reversedFirst) the first piece reversed, so that it
    // begins at the cut. False when the reversal fails.
    bool Choose(bool reversedFirst);
    void Release();
    ~FilletSplinePieces() { Release(); }
};

// The spline form of a 228-byte record buffer.
GeoSplineRecord FilletSplineOf(const HostEntityRecord* record);
// The point of the spline nearest to p and its parameter; false when the search finds none.
bool FilletNearestOnSpline(const GeoSplineRecord& spline, GeoPoint p, GeoPoint* point, double* parameter);
// The turn sign from a cross product: -1, +1, or 0 when it is exactly 0 (no fillet then).
double FilletTurnSign(double cross);

// The root search along the context's working piece from t, with the given root finder; false
// when it confirms no root. The fillet centre is then the context's offset point.
using FilletSplineRootFinder = int32_t (*)(double lo, double hi, double* t, double* step, double (*f)(double, void*),
                                           void* user);
bool FilletSplineSearch(FilletSplineRootData* context, double t, FilletSplineRootFinder find);
// The closing steps for two splines: the touching points are the nearest points of the two
// working pieces to the centre.
int32_t FilletTwoSplinesFinish(const FilletSplineRootData& context, GeoPoint x, HostEntityRecord* arc,
                               HostEntityRecord* first, HostEntityRecord* spline, const GeoSplineRecord& pa,
                               const GeoSplineRecord& pb);

// The closing steps of every spline solver, once the search has put the centre in the context:
// the arc clockwise from fa to fs (exchanged for turn sign -1), the spline replaced by its
// working piece (a first spline by its own piece too, when firstPiece is given), then the first
// element trimmed at fa (`x`, a point of the first element on the corner's side of fa, tells
// the side to cut away) and the spline from fs on. The copies of
// the pieces are made before anything changes; when one fails nothing changes and the answer is 0.
// A centre that is not at |R| (within the distance tolerance) from fa and from fs answers 0 with
// nothing changed: the arc's ends would not lie on the elements.
int32_t FilletSplineFinish(const FilletSplineRootData& context, GeoPoint fa, GeoPoint fs, GeoPoint x,
                           HostEntityRecord* arc, HostEntityRecord* first, HostEntityRecord* spline,
                           const GeoSplineRecord& piece, const GeoSplineRecord* firstPiece = nullptr);
