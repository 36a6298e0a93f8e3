// The limits: per task, a routine that only moves that task's sample streams
// with trivial arithmetic. No routine that reads and writes the same streams
// can be much faster, so a module's time over its limit says how much it
// spends beyond the memory traffic it cannot avoid.
//
// This file is compiled with the optimisation of the module libraries so the
// limits are as fast as the compiler makes such loops (vectorised where the
// streams allow it); they run through the same entry and loop as a module.
#include "catalogue.h"
#include "plain_subject.h"
#include "standard_inputs.h"

namespace bench {

namespace {

// The kernels take their streams as restrict parameters: no stream overlaps
// another, which lets the compiler vectorise them. `Sample` is float, or
// double for a routine that may not round its intermediate products (each
// output is then rounded to float once).
template <class Sample>
inline void ScaleAndSplit(const float* __restrict audio, const float* __restrict volume, const float* __restrict pan,
                          float* __restrict left, float* __restrict right, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const Sample scaled = static_cast<Sample>(audio[i]) * volume[i];
        const Sample to_left = scaled * pan[i];
        left[i] = static_cast<float>(to_left);
        right[i] = static_cast<float>(scaled - to_left);
    }
}

template <class Sample>
inline void TwoGains(const float* __restrict audio, Sample left_gain, Sample right_gain, float* __restrict left,
                     float* __restrict right, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(audio[i] * left_gain);
        right[i] = static_cast<float>(audio[i] * right_gain);
    }
}

inline void FiveScales(const float* __restrict in, float* __restrict a0, float* __restrict a1, float* __restrict a2,
                       float* __restrict b1, float* __restrict b2, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i];
        a0[i] = x * 0.5f;
        a1[i] = x * 0.25f;
        a2[i] = x * 0.125f;
        b1[i] = x * -0.5f;
        b2[i] = x * -0.25f;
    }
}

inline void Fill(float* __restrict out, float value, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = value;
}

// Writes the input into the line, then reads the sample `delay` behind it;
// the write position counts down.
inline uint32_t DelayLineStep(const float* __restrict in, float* __restrict out, float* __restrict line, uint32_t mask,
                              uint32_t delay, uint32_t write, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        line[write & mask] = in[i];
        out[i] = line[(write + delay) & mask];
        --write;
    }
    return write;
}

inline void Ramp(float* __restrict out, float first, float step, int32_t count) {
    for (int32_t i = 0; i < count; ++i) out[i] = first + step * static_cast<float>(i);
}

// Panner, streaming pan and volume: audio, volume and pan in; left and right out.
template <class Sample>
class ThreeInTwoOut : public PlainRoutine<ThreeInTwoOut<Sample>> {
public:
    explicit ThreeInTwoOut(int32_t block) : PlainRoutine<ThreeInTwoOut<Sample>>(block) {
        this->stream(&m_audio, AudioNoise());
        this->stream(&m_volume, VolumeSweep());
        this->stream(&m_pan, PanSweep());
    }
    void Process(int32_t start, int32_t count) {
        ScaleAndSplit<Sample>(m_audio + start, m_volume + start, m_pan + start, m_left + start, m_right + start,
                              count);
    }

private:
    float* m_audio = nullptr;
    float* m_volume = nullptr;
    float* m_pan = nullptr;
    float* m_left = this->output();
    float* m_right = this->output();
};

// Panner, static controls: audio in, two fixed gains, left and right out.
template <class Sample>
class OneInTwoOut : public PlainRoutine<OneInTwoOut<Sample>> {
public:
    explicit OneInTwoOut(int32_t block) : PlainRoutine<OneInTwoOut<Sample>>(block) {
        this->stream(&m_audio, AudioNoise());
    }
    void Process(int32_t start, int32_t count) {
        TwoGains<Sample>(m_audio + start, m_left_gain, m_right_gain, m_left + start, m_right + start, count);
    }

private:
    float* m_audio = nullptr;
    float* m_left = this->output();
    float* m_right = this->output();
    Sample m_left_gain = static_cast<Sample>(0.25);
    Sample m_right_gain = static_cast<Sample>(0.75);
};

// Coefficient generator, per sample: the cutoff in, five coefficients out.
class OneInFiveOut : public PlainRoutine<OneInFiveOut> {
public:
    explicit OneInFiveOut(int32_t block) : PlainRoutine(block) { stream(&m_cutoff, CutoffOctSweep()); }
    void Process(int32_t start, int32_t count) {
        FiveScales(m_cutoff + start, m_out[0] + start, m_out[1] + start, m_out[2] + start, m_out[3] + start,
                   m_out[4] + start, count);
    }

private:
    float* m_cutoff = nullptr;
    float* m_out[5] = {output(), output(), output(), output(), output()};
};

// Coefficient generator, once per block: one value per output copied over
// the block, the work the module's block fill cannot avoid.
class FillFive : public PlainRoutine<FillFive> {
public:
    explicit FillFive(int32_t block) : PlainRoutine(block) { stream(&m_cutoff, CutoffOctSweep()); }
    void Process(int32_t start, int32_t count) {
        const float x = m_cutoff[start];
        const float values[5] = {x * 0.5f, x * 0.25f, x * 0.125f, x * -0.5f, x * -0.25f};
        for (int k = 0; k < 5; ++k) Fill(m_out[k] + start, values[k], count);
    }

private:
    float* m_cutoff = nullptr;
    float* m_out[5] = {output(), output(), output(), output(), output()};
};

// Delay: audio in, delayed audio out, and the write into a circular line of
// the module's default length.
class DelayLine : public PlainRoutine<DelayLine> {
public:
    explicit DelayLine(int32_t block) : PlainRoutine(block), m_line(kDelayLineSamples, 0.0f) {
        stream(&m_audio, AudioNoise());
    }
    void Process(int32_t start, int32_t count) {
        m_write = DelayLineStep(m_audio + start, m_out + start, m_line.data(), kDelayLineSamples - 1, kDelaySamples20Ms,
                                m_write, count);
    }

private:
    float* m_audio = nullptr;
    float* m_out = output();
    std::vector<float> m_line;
    uint32_t m_write = 0;
};

// Oscillator: one output, a ramp that goes on from block to block.
class OneOut : public PlainRoutine<OneOut> {
public:
    explicit OneOut(int32_t block) : PlainRoutine(block) {}
    void Process(int32_t start, int32_t count) {
        const float first = m_value;
        Ramp(m_out + start, first, kStep, count);
        m_value = first + kStep * static_cast<float>(count);
        if (m_value > 1.0f) m_value -= 2.0f;
    }

private:
    static constexpr float kStep = 1.0f / 4096.0f;
    float* m_out = output();
    float m_value = 0.0f;
};

}  // namespace

void AddLimits() {
    AddPlainTask<ThreeInTwoOut<float>>(limit::kThreeInTwoOut, Role::kLimit);
    AddPlainTask<OneInTwoOut<float>>(limit::kOneInTwoOut, Role::kLimit);
    AddPlainTask<ThreeInTwoOut<double>>(limit::kThreeInTwoOutDouble, Role::kLimit, limit::kThreeInTwoOut);
    AddPlainTask<OneInTwoOut<double>>(limit::kOneInTwoOutDouble, Role::kLimit, limit::kOneInTwoOut);
    AddPlainTask<OneInFiveOut>(limit::kOneInFiveOut, Role::kLimit);
    AddPlainTask<FillFive>(limit::kFillFive, Role::kLimit);
    AddPlainTask<DelayLine>(limit::kDelayLine, Role::kLimit);
    AddPlainTask<OneOut>(limit::kOneOut, Role::kLimit);
}

}  // namespace bench
