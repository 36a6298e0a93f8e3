#include "panner_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace panner_test {

const char* PanLawName(int law) {
    static const char* const kNames[] = {"Balanced", "Analogue", "Peak1", "Peak2", "Peak3", "Edge"};
    return law >= 0 && law < kPanLawCount ? kNames[law] : "?";
}

// Written from the published table: d = v + 0.5, p = 2v, and the Peak and
// Edge laws take the negative side when the sign bit of v is set.
Gains ReferencePanGains(int law, float pan) {
    const double v = pan;
    const double d = v + 0.5;
    const double p = 2.0 * v;
    const bool negative = std::signbit(pan);
    switch (law) {
        case kBalanced:
            return {1.0 - d, d};
        case kAnalogue:
            return {(1.0 - d) + d * (1.0 - d), d + d * (1.0 - d)};
        case kPeak1:
            return negative ? Gains{1.0, 1.0 + p} : Gains{1.0 - p, 1.0};
        case kPeak2:
            return negative ? Gains{1.0, (1.0 + p) * (1.0 + p)} : Gains{(1.0 - p) * (1.0 - p), 1.0};
        case kPeak3:
            return negative ? Gains{1.0, 1.0 - p * p} : Gains{1.0 - p * p, 1.0};
        case kEdge:
            return negative ? Gains{std::fabs(p), 0.0} : Gains{0.0, p};
        default:
            ADD_FAILURE() << "no pan law " << law;
            return {0.0, 0.0};
    }
}

double ReferenceVolumeFactor(int mode, float volume) {
    const double u = volume;
    return mode == kLinear ? u : u * u;
}

::testing::AssertionResult SampleMatches(float actual, double expected) {
    if (std::isnan(expected)) {
        if (std::isnan(actual)) return ::testing::AssertionSuccess();
    } else if (std::isinf(expected)) {
        if (actual == expected) return ::testing::AssertionSuccess();
    } else {
        // Rounding once to float moves a value by at most half the float
        // spacing at its size; a second rounding on the way would show as up
        // to a whole spacing. The slack allows for the reference's own double
        // rounding steps.
        // An expected 0 must come out as 0.
        int exponent = -200;
        if (expected != 0.0) std::frexp(expected, &exponent);
        const double float_spacing = std::ldexp(1.0, std::max(exponent - 24, -149));
        const double tolerance = 0.5 * float_spacing * (1.0 + 1e-6);
        if (std::fabs(static_cast<double>(actual) - expected) <= tolerance) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
}

void PannerTest::SetUp() {
    m_library = testing_support::LoadModule("panner");
    ASSERT_TRUE(m_library);
}

std::unique_ptr<host::Instance> PannerTest::Make(int32_t block_size, bool honour_sleep) {
    host::InstanceOptions options;
    options.block_size = block_size;
    options.honour_sleep = honour_sleep;
    auto instance = std::make_unique<host::Instance>(*m_library, options);
    EXPECT_TRUE(instance->valid());
    return instance;
}

}  // namespace panner_test
