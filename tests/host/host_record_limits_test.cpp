// The judgement of an arc's ends that the JWW export and korvan's store loader share: apart when
// their directions' angles lie more than the tolerance apart, a whole turn counting as none.
#include <gtest/gtest.h>

#include <cmath>

#include "host/host_record_limits.h"

namespace {

GeoPoint Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

TEST(HostRecordLimits, EndsLieApartWhenTheirDirectionsDoBeyondTheTolerance) {
    struct Case {
        const char* what;
        GeoPoint start;
        GeoPoint end;
        double tolerance;
        bool apart;
    };
    const Case cases[] = {
        {"one direction", Direction(1), Direction(1), 1e-6, false},
        {"5e-7 rad apart", Direction(1), Direction(1 + 5e-7), 1e-6, false},
        {"2e-6 rad apart", Direction(1), Direction(1 + 2e-6), 1e-6, true},
        {"either side of a half turn", {-1, 1e-7}, {-1, -1e-7}, 1e-6, false},
        {"either side of no turn", {1, 0}, Direction(-5e-7), 1e-6, false},
        {"a half turn apart", {1, 0}, {-1, 0}, 1e-6, true},
        // Next to the short axis's end of an ellipse of ratio 1e-4 these ends lie 3.4e-8 apart, their
        // directions 2.6e-4 rad.
        {"2.6e-4 rad apart",
         {-0.9961946980917455, 0.08715574274765864},
         {-0.996217182305737, 0.086898364074464},
         1e-6,
         true},
        {"2.6e-4 rad apart within a tolerance of 1e-3",
         {-0.9961946980917455, 0.08715574274765864},
         {-0.996217182305737, 0.086898364074464},
         1e-3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host_record::ExportEndsApart(c.start, c.end, c.tolerance), c.apart);
        EXPECT_EQ(host_record::ExportEndsApart(c.end, c.start, c.tolerance), c.apart);
    }
}

}  // namespace
