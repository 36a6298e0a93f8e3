#include "input_signal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The sine's eight lanes as four pairs of doubles, the width of a vector
// register on every target, so that they stay in registers from sample to
// sample; each pair is converted to float at once.
constexpr int kLanes = 8;
constexpr int kPairs = kLanes / 2;
typedef double DoublePair __attribute__((vector_size(2 * sizeof(double))));
typedef float FloatPair __attribute__((vector_size(2 * sizeof(float))));

class FunctionSource : public SignalSource {
public:
    explicit FunctionSource(std::function<float(int64_t)> function) : m_function(std::move(function)) {}
    void fill(int64_t clock, float* out, int32_t count) const override {
        for (int32_t i = 0; i < count; ++i) out[i] = m_function(clock + i);
    }

private:
    std::function<float(int64_t)> m_function;
};
}  // namespace

Signal Signal::Ramp(double from, double to, int64_t start, int64_t length) {
    Signal signal;
    signal.m_kind = Kind::kRamp;
    signal.m_a = from;
    signal.m_b = to;
    signal.m_c = static_cast<double>(start);
    signal.m_d = 1.0 / static_cast<double>(std::max<int64_t>(length, 1));
    return signal;
}

Signal Signal::Sine(double hz, double amplitude, double offset, double rate) {
    Signal signal;
    signal.m_kind = Kind::kSine;
    signal.m_a = hz / rate;  // cycles per sample
    signal.m_b = amplitude;
    signal.m_c = offset;
    signal.m_step_re = std::cos(kTwoPi * signal.m_a);
    signal.m_step_im = std::sin(kTwoPi * signal.m_a);
    signal.m_twice_cos_lanes = 2.0 * std::cos(8.0 * kTwoPi * signal.m_a);
    return signal;
}

Signal Signal::FromSource(std::shared_ptr<const SignalSource> source) {
    Signal signal;
    if (source == nullptr) return signal;
    signal.m_kind = Kind::kSource;
    signal.m_source = std::move(source);
    return signal;
}

Signal Signal::FromFunction(std::function<float(int64_t)> function) {
    if (!function) return Signal();
    return FromSource(std::make_shared<FunctionSource>(std::move(function)));
}

void Signal::fill(int64_t clock, float* out, int32_t count) const {
    switch (m_kind) {
        case Kind::kNone:
            std::fill_n(out, std::max<int32_t>(count, 0), 0.0f);
            return;
        case Kind::kRamp: {
            const double from = m_a, span = m_b - m_a, start = m_c, per_sample = m_d;
            const double first = (static_cast<double>(clock) - start) * per_sample;
            const double last = (static_cast<double>(clock + count - 1) - start) * per_sample;
            if (first >= 0.0 && last <= 1.0) {
                // The whole block on the slope: a product and a sum a sample.
                const double base = from + span * first, slope = span * per_sample;
                for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(base + slope * static_cast<double>(i));
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                const double position = std::clamp((static_cast<double>(clock + i) - start) * per_sample, 0.0, 1.0);
                out[i] = static_cast<float>(from + span * position);
            }
            return;
        }
        case Kind::kSine: {
            // The block's first phase exactly (whole cycles dropped before the
            // product with 2 pi keeps it exact for hours of clock). From it,
            // eight lanes a sample apart, each on the recurrence
            // sin(x + 8d) = 2 cos(8d) sin(x) - sin(x - 8d): eight independent
            // chains of a product and a difference instead of a sine a sample.
            const double cycles = m_a * static_cast<double>(clock);
            const double angle = kTwoPi * (cycles - std::floor(cycles));
            const double step_re = m_step_re, step_im = m_step_im;
            // The phasor kLanes samples back, then one sample on at a time.
            double re = std::cos(angle - kLanes * kTwoPi * m_a), im = std::sin(angle - kLanes * kTwoPi * m_a);
            double first[2 * kLanes];
            for (double& value : first) {
                value = im;
                const double next_re = re * step_re - im * step_im;
                im = re * step_im + im * step_re;
                re = next_re;
            }
            DoublePair before[kPairs], now[kPairs];
            std::memcpy(before, first, sizeof before);
            std::memcpy(now, first + kLanes, sizeof now);
            const double twice_cos = m_twice_cos_lanes, amplitude = m_b, offset = m_c;
            int32_t i = 0;
            for (; i + kLanes <= count; i += kLanes) {
                for (int pair = 0; pair < kPairs; ++pair) {
                    const FloatPair values = __builtin_convertvector(offset + amplitude * now[pair], FloatPair);
                    std::memcpy(out + i + 2 * pair, &values, sizeof values);
                    const DoublePair next = twice_cos * now[pair] - before[pair];
                    before[pair] = now[pair];
                    now[pair] = next;
                }
            }
            for (int lane = 0; i < count; ++i, ++lane) {
                out[i] = static_cast<float>(offset + amplitude * now[lane / 2][lane % 2]);
            }
            return;
        }
        case Kind::kSource:
            m_source->fill(clock, out, count);
            return;
    }
}

float Signal::operator()(int64_t clock) const {
    float value = 0.0f;  // every kind writes it; the compiler cannot see that through the switch
    fill(clock, &value, 1);
    return value;
}

}  // namespace host
