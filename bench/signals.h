// Pre-generated input streams for the benchmarks.
//
// A benchmark must not spend its timed loop computing its inputs, yet the
// inputs have to change over the run (a pitch that sweeps, audio that is
// noise), because a routine fed the same block again and again runs with
// warm branch predictors and flat values that no patch produces. So every
// input is a ring of samples built before timing; each host block reads the
// next slice of it. Values are floats in the host's convention (1.0 = 10 V).
#ifndef BENCH_SIGNALS_H
#define BENCH_SIGNALS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "pin_text.h"

namespace bench {

// Ring length in samples: a multiple of every block size benchmarked, so a
// block never wraps, and long enough (0.37 s at 44.1 kHz) that the sweeps
// and the noise do not repeat within a few blocks.
constexpr int32_t kRingSamples = 16384;

using Ring = std::shared_ptr<const std::vector<float>>;

// A sine sweep between `low` and `high` (floats, not volts) with
// `cycles` whole periods per ring, so the ring loops without a jump.
Ring Sweep(float low, float high, int cycles = 1, int32_t samples = kRingSamples);
// White noise, uniform in [-amplitude, amplitude); the seed fixes the run.
Ring Noise(float amplitude, uint32_t seed, int32_t samples = kRingSamples);
// `burst_samples` of noise at `amplitude`, then silence to the ring's end.
Ring Burst(float amplitude, int32_t burst_samples, uint32_t seed, int32_t samples);
// The same value at every sample.
Ring Constant(float value, int32_t samples = kRingSamples);
// Every sample of `ring` times `factor` (rounded to float once).
Ring Scaled(const Ring& ring, double factor);

using host::Volts;  // a pin's sample value for a level in volts

}  // namespace bench

#endif
