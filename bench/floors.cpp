// Floors: the limits plus the one piece of arithmetic a module's per-sample
// step cannot do without. They are no goals; they show how much of a
// module's distance to its limit the step itself imposes:
//
// - an oscillator's table position advances by one double addition per
//   sample, and each position depends on the one before;
// - the delay's damping low-pass feeds each output back into the next, and
//   the module keeps that output as a float at every sample, which puts two
//   conversions and the flush of states below the smallest normal float
//   into the chain as well;
// - the coefficient formulas divide once per sample to normalise.
//
// Compiled like the limits (the module libraries' -O3), vectorised where
// the arithmetic allows it.
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "catalogue.h"
#include "plain_subject.h"
#include "standard_inputs.h"

namespace bench {

namespace {

// One output; the position runs on in double from sample to sample.
inline double RunPosition(float* __restrict out, double position, double advance, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(position);
        position += advance;
    }
    return position;
}

// The delay limit with the damping low-pass y = x - (x - y) damping in
// double in the feedback path: a subtraction, a multiply and a subtraction
// wait for the previous y. With a float State, y is rounded to float,
// flushed to zero below the smallest normal float and widened again on its
// way to the next sample.
template <class State>
inline uint32_t DelayLineOnePole(const float* __restrict in, float* __restrict out, float* __restrict line,
                                 uint32_t mask, uint32_t delay, uint32_t write, double damping, double feedback,
                                 State* state, int32_t count) {
    State filtered = *state;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t slot = write & mask;
        line[slot] = in[i];
        const double delayed = line[(write + delay) & mask];
        out[i] = static_cast<float>(delayed);
        filtered = static_cast<State>(delayed - (delayed - filtered) * damping);
        if constexpr (std::is_same_v<State, float>) filtered = std::fabs(filtered) >= FLT_MIN ? filtered : 0.0f;
        line[slot] = static_cast<float>(filtered * feedback + in[i]);
        --write;
    }
    *state = filtered;
    return write;
}

// The 1-in 5-out limit with one double division per sample.
inline void FiveWithDivision(const float* __restrict in, float* __restrict a0, float* __restrict a1,
                             float* __restrict a2, float* __restrict b1, float* __restrict b2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double w = in[i];
        const double norm = 1.0 / (1.0 + w);
        a0[i] = static_cast<float>(w * norm);
        a1[i] = static_cast<float>(2.0 * w * norm);
        a2[i] = static_cast<float>(w * norm * 0.5);
        b1[i] = static_cast<float>(norm - 1.0);
        b2[i] = static_cast<float>(w * w * norm);
    }
}

class PositionFloor : public PlainRoutine<PositionFloor> {
public:
    explicit PositionFloor(int32_t block) : PlainRoutine(block) {}
    void Process(int32_t start, int32_t count) {
        m_position = RunPosition(m_out + start, m_position, kAdvance, count);
        if (m_position > 1e6) m_position = 0.0;
    }

private:
    static constexpr double kAdvance = 2048.0 * 440.0 / 44100.0;  // table units per sample at 440 Hz
    float* m_out = output();
    double m_position = 0.0;
};

template <class State>
class DelayOnePoleFloor : public PlainRoutine<DelayOnePoleFloor<State>> {
public:
    explicit DelayOnePoleFloor(int32_t block)
        : PlainRoutine<DelayOnePoleFloor<State>>(block), m_line(kDelayLineSamples, 0.0f) {
        this->stream(&m_audio, AudioNoise());
    }
    void Process(int32_t start, int32_t count) {
        m_write = DelayLineOnePole(m_audio + start, m_out + start, m_line.data(), kDelayLineSamples - 1,
                                   kDelaySamples20Ms, m_write, 0.3, 0.45, &m_state, count);
    }

private:
    float* m_audio = nullptr;
    float* m_out = this->output();
    std::vector<float> m_line;
    uint32_t m_write = 0;
    State m_state = 0;
};

class DivisionFloor : public PlainRoutine<DivisionFloor> {
public:
    explicit DivisionFloor(int32_t block) : PlainRoutine(block) { stream(&m_cutoff, CutoffOctSweep()); }
    void Process(int32_t start, int32_t count) {
        FiveWithDivision(m_cutoff + start, m_out[0] + start, m_out[1] + start, m_out[2] + start, m_out[3] + start,
                         m_out[4] + start, count);
    }

private:
    float* m_cutoff = nullptr;
    float* m_out[5] = {output(), output(), output(), output(), output()};
};

}  // namespace

void AddFloors() {
    AddPlainTask<PositionFloor>(limit::kOneOutDoublePosition, Role::kLimit, limit::kOneOut);
    AddPlainTask<DelayOnePoleFloor<double>>(limit::kDelayLineOnePole, Role::kLimit, limit::kDelayLine);
    AddPlainTask<DelayOnePoleFloor<float>>(limit::kDelayLineOnePoleFloatState, Role::kLimit, limit::kDelayLine);
    AddPlainTask<DivisionFloor>(limit::kOneInFiveOutDivision, Role::kLimit, limit::kOneInFiveOut);
}

}  // namespace bench
