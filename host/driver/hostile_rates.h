// Sample rates that are no positive finite number. A host never sends one;
// a module sent one anyway must neither crash nor change what the other
// instances of its library produce. The validator's hostile host and the
// modules' own tests draw from these lists.
#ifndef HOST_DRIVER_HOSTILE_RATES_H
#define HOST_DRIVER_HOSTILE_RATES_H

#include <cfloat>
#include <limits>
#include <vector>

namespace host {

// The rates a converter runs at, from telephone speech to the highest
// studio rate: what a careful host sends. Outside them a rate is hostile.
inline constexpr float kLowestSaneRateHz = 8000.0f;
inline constexpr float kHighestSaneRateHz = 384000.0f;
inline bool IsSaneRate(float rate_hz) { return rate_hz >= kLowestSaneRateHz && rate_hz <= kHighestSaneRateHz; }

inline const std::vector<float>& RatesThatAreNoRate() {
    static const std::vector<float> rates = {0.0f,
                                             -0.0f,
                                             -44100.0f,
                                             std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity()};
    return rates;
}

// Positive rates no converter runs at: a few hertz, or a million and more.
// A module opened at one may make nonsense sound, but stays finite and
// inside its memory.
inline const std::vector<float>& AbsurdRates() {
    static const std::vector<float> rates = {1.0f, 7.0f, 1e6f, 1e10f, 1e30f, FLT_MAX};
    return rates;
}

}  // namespace host

#endif
