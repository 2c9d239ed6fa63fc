// The size check of block members after their insert's transform: each host type against the
// host's distance tolerance, a value that is not a number failing like a zero one.
#include "jw/jw_element.h"

#include <limits>

#include "host/host_entity_record.h"
#include "hostsim/test_host.h"
#include "jw_test_support.h"

namespace {

namespace hr = host_record;

using jwtest::ReportedErrors;

// Every ordered comparison with this value is false, so a check written as "smaller than the
// tolerance" would let it pass; the text cases below expect code 210 for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The record starts zeroed and the pairs set doubles at byte offsets, so a field not listed is 0.
// A line given only an end of 1 therefore starts at the origin.
HostEntityRecord Record(uint16_t type, std::initializer_list<std::pair<size_t, double>> values) {
    HostEntityRecord record{};
    hr::Set<uint16_t>(&record, hr::kType, type);
    for (const auto& [offset, value] : values) hr::Set<double>(&record, offset, value);
    return record;
}

TEST(JwElementSize, RefusesAMemberTooSmallForTheHostWithItsCode) {
    // The host's distance tolerance. A line of exactly this length is refused with 205, so a size
    // has to exceed it, not just reach it.
    const double t = 1e-6;
    const struct {
        const char* name;
        HostEntityRecord record;
        UINT code;  // 0: passes
    } cases[] = {
        {"line", Record(hr::kLine, {{hr::kLineEnd, 1}}), 0},
        {"short line", Record(hr::kLine, {{hr::kLineEnd, t}}), 205},
        {"circle", Record(hr::kCircle, {{hr::kRadius, 2}}), 0},
        {"small circle", Record(hr::kCircle, {{hr::kRadius, t / 2}}), 206},
        {"arc", Record(hr::kArc, {{hr::kRadius, 2}, {hr::kArcStartCos, 1}, {hr::kArcEndSin, 1}}), 0},
        {"closed arc", Record(hr::kArc, {{hr::kRadius, 2}, {hr::kArcStartCos, 1}, {hr::kArcEndCos, 1}}), 207},
        {"text", Record(hr::kText, {{hr::kHeight, 3}, {hr::kWidthFactor, 1}}), 0},
        {"flat text", Record(hr::kText, {{hr::kHeight, 0}, {hr::kWidthFactor, 1}}), 210},
        {"text of no height", Record(hr::kText, {{hr::kHeight, kNaN}, {hr::kWidthFactor, 1}}), 210},
        {"text of no width", Record(hr::kText, {{hr::kHeight, 3}, {hr::kWidthFactor, kNaN}}), 210},
        {"ellipse", Record(hr::kEllipse, {{hr::kAxisEnd, 2}}), 0},
        {"flat ellipse", Record(hr::kEllipse, {{hr::kAxisEnd, t}}), 208},
        {"closed elliptic arc",
         Record(hr::kEllipticArc, {{hr::kAxisEnd, 2}, {hr::kEllipticStartCos, 1}, {hr::kEllipticEndCos, 1}}), 209},
        {"point", Record(hr::kPoint, {}), 0},
    };
    hostsim::TestHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so codes reported by an earlier case do not count here.
        ReportedErrors errors;
        // A member that passes returns 1 and reports nothing; a refused one returns 0 and reports
        // exactly its one code.
        EXPECT_EQ(CJwElement::CheckEntitySize(&c.record), c.code == 0 ? 1 : 0);
        EXPECT_EQ(errors.Codes(), c.code == 0 ? std::vector<UINT>{} : std::vector<UINT>{c.code});
    }
}

}  // namespace
