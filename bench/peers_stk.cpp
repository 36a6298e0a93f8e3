// Peers from the Synthesis ToolKit (Debian's libstk): the classes a user
// picks up for the same jobs, driven per sample as their documentation shows.
#include <stk/BiQuad.h>
#include <stk/BlitSaw.h>
#include <stk/DelayL.h>
#include <stk/OnePole.h>
#include <stk/SineWave.h>

#include <cmath>

#include "catalogue.h"
#include "plain_subject.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr double kRateHz = 44100.0;
constexpr double kHzPerUnit = 10000.0;              // "Khz" mode: 1.0 is 10 kHz
constexpr double kDelaySamplesPerUnit = 441.0;      // "Time(ms)" mode at 44.1 kHz: 1.0 is 10 ms
constexpr double kOctBaseHz = 13.75;                // "Oct" mode: 0 V
constexpr double kOctavesPerUnit = 10.0;            // one octave per volt

void UseBenchmarkRate() { stk::Stk::setSampleRate(kRateHz); }

// BiQuad keeps its coefficients to itself; the peer has to hand all five on.
class ResonanceBiQuad : public stk::BiQuad {
public:
    void Write(float* const out[5], int32_t i) const {
        out[0][i] = static_cast<float>(b_[0]);
        out[1][i] = static_cast<float>(b_[1]);
        out[2][i] = static_cast<float>(b_[2]);
        out[3][i] = static_cast<float>(a_[1]);
        out[4][i] = static_cast<float>(a_[2]);
    }
};

// BiQuad::setResonance per sample: a two-pole resonator at the cutoff.
class StkResonancePeer : public PlainRoutine<StkResonancePeer> {
public:
    explicit StkResonancePeer(int32_t block) : PlainRoutine(block) {
        UseBenchmarkRate();
        stream(&m_cutoff, CutoffKhzSweep());
        stream(&m_res, ResonanceSweep());
    }
    void Process(int32_t start, int32_t count) {
        const double radius = 0.9 + 0.099 * m_res[start];
        for (int32_t i = start; i < start + count; ++i) {
            m_filter.setResonance(kHzPerUnit * std::fabs(m_cutoff[i]), radius, true);
            m_filter.Write(m_out, i);
        }
    }

private:
    ResonanceBiQuad m_filter;
    float* m_cutoff = nullptr;
    float* m_res = nullptr;
    float* m_out[5] = {output(), output(), output(), output(), output()};
};

// An STK generator whose frequency follows the root pitch once per block,
// as the oscillator's block-accurate routine does.
template <class Generator>
class StkOscillatorPeer : public PlainRoutine<StkOscillatorPeer<Generator>> {
public:
    explicit StkOscillatorPeer(int32_t block) : PlainRoutine<StkOscillatorPeer<Generator>>(block) {
        UseBenchmarkRate();
        this->stream(&m_pitch, RootPitchSweep());
    }
    void Process(int32_t start, int32_t count) {
        m_generator.setFrequency(kOctBaseHz * std::exp2(kOctavesPerUnit * m_pitch[start]));
        for (int32_t i = start; i < start + count; ++i) m_out[i] = static_cast<float>(m_generator.tick());
    }

private:
    Generator m_generator;
    float* m_pitch = nullptr;
    float* m_out = this->output();
};

// DelayL with a OnePole low-pass in its feedback path, time, feedback and
// damping following their streams per sample.
class StkDelayPeer : public PlainRoutine<StkDelayPeer> {
public:
    explicit StkDelayPeer(int32_t block)
        : PlainRoutine(block), m_delay(kDelaySamples20Ms, kDelayLineSamples - 1) {
        UseBenchmarkRate();
        stream(&m_audio, AudioNoise());
        stream(&m_time, DelayTimeSweep());
        stream(&m_feedback, FeedbackSweep());
        stream(&m_damping, DampingSweep());
    }
    void Process(int32_t start, int32_t count) {
        for (int32_t i = start; i < start + count; ++i) {
            m_delay.setDelay(kDelaySamplesPerUnit * m_time[i]);
            m_damping_filter.setPole(m_damping[i]);
            const double delayed = m_delay.nextOut();
            const double damped = m_damping_filter.tick(delayed);
            m_delay.tick(m_audio[i] + m_feedback[i] * damped);
            m_out[i] = static_cast<float>(delayed);
        }
    }

private:
    stk::DelayL m_delay;
    stk::OnePole m_damping_filter;
    float* m_audio = nullptr;
    float* m_time = nullptr;
    float* m_feedback = nullptr;
    float* m_damping = nullptr;
    float* m_out = output();
};

}  // namespace

void AddStkPeers() {
    AddPlainTask<StkResonancePeer>(peer::kStkBiQuadResonance, Role::kPeer, limit::kOneInFiveOut);
    AddPlainTask<StkOscillatorPeer<stk::SineWave>>(peer::kStkSineWave, Role::kPeer, limit::kOneOut);
    AddPlainTask<StkOscillatorPeer<stk::BlitSaw>>(peer::kStkBlitSaw, Role::kPeer, limit::kOneOut);
    AddPlainTask<StkDelayPeer>(peer::kStkDelayLOnePole, Role::kPeer, limit::kDelayLine);
}

}  // namespace bench
