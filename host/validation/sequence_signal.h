// Input data the validator feeds a module: a value per sample clock that
// depends only on the clock and a seed, so that the same sequence gives the
// same buffers however the host cuts its processing calls.
#ifndef HOST_VALIDATION_SEQUENCE_SIGNAL_H
#define HOST_VALIDATION_SEQUENCE_SIGNAL_H

#include <cstdint>
#include <string>

#include "input_signal.h"

namespace validation {

enum class SignalKind : uint8_t {
    kNoise,    // uniform between low and high
    kSine,     // between low and high, period from the seed
    kSteps,    // uniform between low and high, held for 2^k samples
    kSpecial,  // NaN, infinities, -0.0, denormals, huge magnitudes
    kAnyBits,  // any 32-bit pattern
};

// A stream as a sequence records it (kind, bounds, seed); the driver plays
// it as any other signal (driverSignal).
struct SeededStream {
    SignalKind kind = SignalKind::kNoise;
    float low = 0.0f;
    float high = 0.0f;
    uint32_t seed = 0;

    float valueAt(int64_t clock) const;
    // valueAt(clock + i) for i in [0, count), in one pass.
    void fill(int64_t clock, float* out, int32_t count) const;
    std::string describe() const;
    host::Signal driverSignal() const;
};

// A hash of (seed, n) spread over 32 bits.
uint32_t Scramble(uint32_t seed, uint64_t n);

// The values that break arithmetic: NaNs, infinities, signed zero,
// denormals, the largest and smallest floats, huge and tiny magnitudes.
float SpecialValue(uint32_t which);
inline constexpr uint32_t kSpecialValueCount = 20;

bool IsFinite(float value);
// Same value, or both NaN (of any payload).
bool SameValue(float a, float b);
// "0x7fc00000 (nan)", "-0 ", "1.5e-40" ...
std::string DescribeValue(float value);

}  // namespace validation

#endif
