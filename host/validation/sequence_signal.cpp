#include "sequence_signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "float_bits.h"

namespace validation {

namespace {
double Unit(uint32_t bits) { return bits / 4294967296.0; }  // [0, 1)

// 1 / n!, n = 0 to 17: the terms of the two series below.
constexpr std::array<double, 18> InverseFactorials() {
    std::array<double, 18> terms{};
    double factorial = 1.0;
    for (size_t n = 0; n < terms.size(); ++n) {
        if (n > 1) factorial *= static_cast<double>(n);
        terms[n] = 1.0 / factorial;
    }
    return terms;
}
constexpr std::array<double, 18> kInverseFactorial = InverseFactorials();

// sin(2 pi turn) for turn in [0, 1), from the sine and cosine series on a
// quarter turn: the same value on every target, where the C library's sine
// differs in its last bits from one system to another (and, in a 32-bit
// process under emulation, takes about a microsecond a sample). The terms
// left out are below 1e-11 at pi / 2, far under what the float signal keeps.
double SineOfTurn(double turn) {
    constexpr double kHalfPi = 1.5707963267948966;
    const double quarters = turn * 4.0;
    const int quadrant = static_cast<int>(quarters);
    const double x = (quarters - quadrant) * kHalfPi;  // [0, pi / 2)
    const double x2 = x * x;
    double sine = kInverseFactorial[17];
    for (int n = 15; n >= 1; n -= 2) sine = kInverseFactorial[static_cast<size_t>(n)] - x2 * sine;
    double cosine = kInverseFactorial[16];
    for (int n = 14; n >= 0; n -= 2) cosine = kInverseFactorial[static_cast<size_t>(n)] - x2 * cosine;
    switch (quadrant & 3) {
        case 0: return x * sine;
        case 1: return cosine;
        case 2: return -x * sine;
        default: return -cosine;
    }
}
}  // namespace

uint32_t Scramble(uint32_t seed, uint64_t n) {
    uint64_t z = n * 0x9E3779B97F4A7C15ull + seed * 0xD1B54A32D192ED03ull + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z >> 16);
}

float SpecialValue(uint32_t which) {
    static const uint32_t kBits[kSpecialValueCount] = {
        0x7FC00000u,  // quiet NaN
        0xFFC00000u,  // negative quiet NaN
        0x7F800001u,  // signalling NaN
        0x7FBFFFFFu,  // signalling NaN, all payload bits
        0x7F800000u,  // +infinity
        0xFF800000u,  // -infinity
        0x80000000u,  // -0.0
        0x00000000u,  // +0.0
        0x00000001u,  // smallest denormal
        0x80000001u,  // smallest negative denormal
        0x000B2A3Cu,  // denormal near 1e-39
        0x807FFFFFu,  // largest negative denormal
        0x00800000u,  // smallest normal
        0x7F7FFFFFu,  // largest float
        0xFF7FFFFFu,  // most negative float
        0x7149F2CAu,  // 1e30
        0xF149F2CAu,  // -1e30
        0x501502F9u,  // 1e10
        0x0DA24260u,  // 1e-30
        0x42C80000u,  // 100 (1000 V)
    };
    return FloatFromBits(kBits[which % kSpecialValueCount]);
}

float SeededStream::valueAt(int64_t clock) const {
    float value = 0.0f;
    fill(clock, &value, 1);
    return value;
}

void SeededStream::fill(int64_t clock, float* out, int32_t count) const {
    const double span = static_cast<double>(high) - low;
    const auto hash_at = [&](int32_t i) { return Scramble(seed, static_cast<uint64_t>(clock + i)); };
    switch (kind) {
        case SignalKind::kNoise:
            for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(low + span * Unit(hash_at(i)));
            return;
        case SignalKind::kSine: {
            // The phase steps a sample at a time and starts again where the
            // clock passes a multiple of kSineWrap.
            constexpr int64_t kSineWrap = 1000003;
            const int64_t period = 16 + seed % 4096u;  // samples
            const double per_sample = 1.0 / static_cast<double>(period);
            const double mid = 0.5 * (static_cast<double>(low) + high);
            int64_t wrapped = clock % kSineWrap;
            if (wrapped < 0) wrapped += kSineWrap;
            int64_t at = wrapped % period;
            for (int32_t i = 0; i < count; ++i) {
                out[i] = static_cast<float>(mid + 0.5 * span * SineOfTurn(static_cast<double>(at) * per_sample));
                if (++wrapped == kSineWrap) {
                    wrapped = 0;
                    at = 0;
                } else if (++at == period) {
                    at = 0;
                }
            }
            return;
        }
        case SignalKind::kSteps: {
            const unsigned shift = 2u + seed % 10u;
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t step = Scramble(seed, static_cast<uint64_t>(clock + i) >> shift);
                out[i] = static_cast<float>(low + span * Unit(step));
            }
            return;
        }
        case SignalKind::kSpecial:
            for (int32_t i = 0; i < count; ++i) out[i] = SpecialValue(hash_at(i));
            return;
        case SignalKind::kAnyBits:
            for (int32_t i = 0; i < count; ++i) out[i] = FloatFromBits(hash_at(i));
            return;
    }
    std::fill_n(out, count > 0 ? count : 0, 0.0f);
}

std::string SeededStream::describe() const {
    static const char* const kNames[] = {"noise", "sine", "steps", "special values", "any bits"};
    char text[128];
    std::snprintf(text, sizeof text, "%s signal [%s, %s] seed %u", kNames[static_cast<int>(kind)],
                  DescribeValue(low).c_str(), DescribeValue(high).c_str(), seed);
    return text;
}

bool IsFinite(float value) { return std::isfinite(value); }

bool SameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string DescribeValue(float value) {
    char text[64];
    if (std::isnan(value)) {
        std::snprintf(text, sizeof text, "NaN 0x%08x", static_cast<unsigned>(FloatBits(value)));
    } else if (value == 0.0f && std::signbit(value)) {
        std::snprintf(text, sizeof text, "-0.0");
    } else {
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    }
    return text;
}

namespace {
// One virtual call per block of the driver's.
class SeededSource : public host::SignalSource {
public:
    explicit SeededSource(const SeededStream& stream) : m_stream(stream) {}
    void fill(int64_t clock, float* out, int32_t count) const override { m_stream.fill(clock, out, count); }

private:
    SeededStream m_stream;
};
}  // namespace

host::Signal SeededStream::driverSignal() const { return host::Signal::FromSource(std::make_shared<SeededSource>(*this)); }

}  // namespace validation
