// From the Delay_Time pin to samples: the time-mode factors, the split of a
// delay into whole samples and a fraction, and the settle time it implies.
#ifndef DELAY_DAMP_DELAY_TIME_H
#define DELAY_DAMP_DELAY_TIME_H

#include <float.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace delay {

// A sample rate the time factors can be made from: a positive finite number.
inline bool IsUsableRate(float sample_rate) { return sample_rate > 0.0f && sample_rate <= FLT_MAX; }

// A pin value of 1.0 is 10 V. "Time(s)" reads volts as seconds, so one unit is
// 10 s: 10 x rate samples.
inline float SecondsFactor(float sample_rate) { return 10.0f * sample_rate; }

// "Time(ms)" reads volts as milliseconds: one unit is 10 ms, 0.01 x rate
// samples, formed at extended precision and rounded once.
inline float MillisecondsFactor(float sample_rate) {
    return static_cast<float>(0.01L * static_cast<long double>(sample_rate));
}

// "Samples" reads volts as samples: one unit is 10 samples.
constexpr float kSamplesFactor = 10.0f;

// The delay in samples, at double precision.
inline double DelaySamples(float time_value, float time_factor) {
    return static_cast<double>(time_value) * static_cast<double>(time_factor);
}

// Delays are limited to what a signed 32-bit count holds. The lower end is a
// multiple of every line length, so it reads like a delay of 0.
constexpr double kShortestDelaySamples = -2147483648.0;
constexpr double kLongestDelaySamples = 2147483647.0;

// Any delay, infinities and NaN included, brought into the 32-bit range. NaN
// lands on the lower end, a delay of 0. With SSE2 (all our targets) this is
// one max and one min instruction; written as comparisons, the compiler
// turns the two limits into branches inside the sample loop.
inline double LimitDelay(double samples) {
#if defined(__SSE2__)
    // maxsd returns its second operand when the first is NaN.
    const __m128d above_lowest = _mm_max_sd(_mm_set_sd(samples), _mm_set_sd(kShortestDelaySamples));
    return _mm_cvtsd_f64(_mm_min_sd(above_lowest, _mm_set_sd(kLongestDelaySamples)));
#else
    const double above_lowest = kShortestDelaySamples < samples ? samples : kShortestDelaySamples;
    return above_lowest < kLongestDelaySamples ? above_lowest : kLongestDelaySamples;
#endif
}

// A delay as whole samples, truncated toward zero.
inline int32_t WholeDelay(double samples) { return static_cast<int32_t>(LimitDelay(samples)); }

// A delay as whole samples and the fraction toward the next older sample:
// 0 to 1 for positive delays, -1 to 0 for negative ones.
struct SplitDelay {
    int32_t whole;
    double fraction;
};

inline SplitDelay Split(double samples) {
    const double limited = LimitDelay(samples);
    const auto whole = static_cast<int32_t>(limited);
    return {whole, limited - static_cast<double>(whole)};
}

// How long the output must stay quiet before the module may sleep: a quarter
// second for the tail, plus the delay itself so the line has emptied. A
// delay that is not a number counts as none, as it reads; a negative total
// means the first quiet block is enough.
inline int32_t SettleSamples(float sample_rate, float time_value, float time_factor) {
    double delay = DelaySamples(time_value, time_factor);
    if (delay != delay) delay = 0.0;
    const double total = 0.25 * static_cast<double>(sample_rate) + delay;
    if (!(total > 0.0)) return 0;
    if (total >= kLongestDelaySamples) return INT32_MAX;
    return static_cast<int32_t>(total);
}

}  // namespace delay

#endif
