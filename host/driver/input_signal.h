// What a streaming input carries: a value per sample clock, written into the
// input's buffer a block (or the part of a block up to the next change) at a
// time.
//
// A ramp and a sine, the signals of patch files, are computed in a plain loop
// per block: the sine runs a recurrence that starts each block from the
// exact phase, so it stays within rounding of sin() without calling it per
// sample.
// Any other signal is a source with one virtual call per block; a per-sample
// function (a test's lambda) is one such source.
#ifndef HOST_DRIVER_INPUT_SIGNAL_H
#define HOST_DRIVER_INPUT_SIGNAL_H

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace host {

// A signal of one's own: fills `count` samples from sample clock `clock` on.
class SignalSource {
public:
    virtual ~SignalSource() = default;
    virtual void fill(int64_t clock, float* out, int32_t count) const = 0;
};

class Signal {
public:
    Signal() = default;
    Signal(std::nullptr_t) {}
    // A value per sample clock from any function of the clock.
    template <class Function,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<Function>, Signal> &&
                                       std::is_invocable_r_v<float, Function&, int64_t>>>
    Signal(Function function) : Signal(FromFunction(std::function<float(int64_t)>(std::move(function)))) {}

    // from + (to - from) x min(1, (clock - start) / length), a constant `from`
    // before `start`.
    static Signal Ramp(double from, double to, int64_t start, int64_t length);
    // offset + amplitude x sin(2 pi hz x clock / rate).
    static Signal Sine(double hz, double amplitude, double offset, double rate);
    static Signal FromSource(std::shared_ptr<const SignalSource> source);
    static Signal FromFunction(std::function<float(int64_t)> function);

    explicit operator bool() const { return m_kind != Kind::kNone; }
    void fill(int64_t clock, float* out, int32_t count) const;
    float operator()(int64_t clock) const;

private:
    enum class Kind { kNone, kRamp, kSine, kSource };
    Kind m_kind = Kind::kNone;
    double m_a = 0.0, m_b = 0.0, m_c = 0.0, m_d = 0.0;  // ramp: from, to, start, 1 / length; sine: cycles/sample, amplitude, offset
    double m_step_re = 1.0, m_step_im = 0.0, m_twice_cos_lanes = 2.0;  // sine: one sample's turn; 2 cos of eight
    std::shared_ptr<const SignalSource> m_source;
};

}  // namespace host

#endif
