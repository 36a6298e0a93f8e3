/*
 * Builds sample-clock signals of four kinds (silence, a linear ramp, a sine, or any source) and
 * renders them a block of floats at a time. Each factory packs its kind's parameters into the
 * generic fields m_a to m_d, and fill() switches on the kind to read them back. The call operator
 * is a one-sample fill. FromFunction wraps a per-clock function in a private source adapter, so it
 * shares the kSource path.
 */
#include "input_signal.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Adapts a per-clock function to the block interface by calling it once for each clock, clock + 1,
// and so on up to count samples.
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
    // The length is kept at 1 or more so fill never divides by zero; a zero or negative length
    // becomes a one-sample step at start.
    signal.m_d = static_cast<double>(std::max<int64_t>(length, 1));
    return signal;
}

Signal Signal::Sine(double hz, double amplitude, double offset, double rate) {
    Signal signal;
    signal.m_kind = Kind::kSine;
    // Example: 440 Hz at a rate of 44100 gives about 0.009977 cycles per sample.
    signal.m_a = hz / rate;  // cycles per sample
    signal.m_b = amplitude;
    signal.m_c = offset;
    return signal;
}

Signal Signal::FromSource(std::shared_ptr<const SignalSource> source) {
    Signal signal;
    // A null source leaves the default kNone signal, which fills zeros.
    if (source == nullptr) return signal;
    signal.m_kind = Kind::kSource;
    signal.m_source = std::move(source);
    return signal;
}

Signal Signal::FromFunction(std::function<float(int64_t)> function) {
    // An empty function also gives the zero signal rather than a source that could not be called.
    if (!function) return Signal();
    return FromSource(std::make_shared<FunctionSource>(std::move(function)));
}

void Signal::fill(int64_t clock, float* out, int32_t count) const {
    switch (m_kind) {
        case Kind::kNone:
            std::fill_n(out, std::max<int32_t>(count, 0), 0.0f);
            return;
        case Kind::kRamp: {
            const double from = m_a, span = m_b - m_a, start = m_c, length = m_d;
            for (int32_t i = 0; i < count; ++i) {
                // Example: start 100, length 200: clock 200 gives position 0.5, clocks before 100
                // hold from, and clocks from 300 on hold to.
                const double position = std::clamp((static_cast<double>(clock + i) - start) / length, 0.0, 1.0);
                out[i] = static_cast<float>(from + span * position);
            }
            return;
        }
        case Kind::kSine: {
            // The block's first phase exactly (whole cycles dropped before the
            // product with 2 pi keeps it exact for hours of clock), then a
            // phasor turned by one sample's angle per sample.
            const double cycles = m_a * static_cast<double>(clock);
            const double angle = kTwoPi * (cycles - std::floor(cycles));
            double re = std::cos(angle), im = std::sin(angle);
            const double step_re = std::cos(kTwoPi * m_a), step_im = std::sin(kTwoPi * m_a);
            for (int32_t i = 0; i < count; ++i) {
                // im is the sine of the present phase. Each call restarts the phasor from an
                // exactly computed angle, so rounding in the turns never carries past one block.
                out[i] = static_cast<float>(m_c + m_b * im);
                const double next_re = re * step_re - im * step_im;
                im = re * step_im + im * step_re;
                re = next_re;
            }
            return;
        }
        case Kind::kSource:
            m_source->fill(clock, out, count);
            return;
    }
}

float Signal::operator()(int64_t clock) const {
    float value;
    // With count 1, fill writes exactly this one value.
    fill(clock, &value, 1);
    return value;
}

}  // namespace host
