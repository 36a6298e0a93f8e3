// Peers written the straightforward way: a sine oscillator on std::sin and a
// panner loop in float, as a user writes them without a library.
#include <cmath>

#include "catalogue.h"
#include "plain_subject.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRateHz = 44100.0;

// One std::sin per sample of a double phase; the frequency follows the root
// pitch once per block ("Oct" mode: 13.75 Hz at 0 V, one octave per volt).
class SinOscillatorPeer : public PlainRoutine<SinOscillatorPeer> {
public:
    explicit SinOscillatorPeer(int32_t block) : PlainRoutine(block) { stream(&m_pitch, RootPitchSweep()); }
    void Process(int32_t start, int32_t count) {
        const double increment = 13.75 * std::exp2(10.0 * m_pitch[start]) / kRateHz;
        double phase = m_phase;
        for (int32_t i = start; i < start + count; ++i) {
            m_out[i] = static_cast<float>(std::sin(kTwoPi * phase));
            phase += increment;
            if (phase >= 1.0) phase -= 1.0;
        }
        m_phase = phase;
    }

private:
    float* m_pitch = nullptr;
    float* m_out = output();
    double m_phase = 0.0;
};

// A balanced pan with a linear volume, everything per sample in float.
class FloatPannerPeer : public PlainRoutine<FloatPannerPeer> {
public:
    explicit FloatPannerPeer(int32_t block) : PlainRoutine(block) {
        stream(&m_audio, AudioNoise());
        stream(&m_volume, VolumeSweep());
        stream(&m_pan, PanSweep());
    }
    void Process(int32_t start, int32_t count) {
        for (int32_t i = start; i < start + count; ++i) {
            const float scaled = m_audio[i] * m_volume[i];
            m_left[i] = scaled * (0.5f - m_pan[i]);
            m_right[i] = scaled * (0.5f + m_pan[i]);
        }
    }

private:
    float* m_audio = nullptr;
    float* m_volume = nullptr;
    float* m_pan = nullptr;
    float* m_left = output();
    float* m_right = output();
};

}  // namespace

void AddPlainPeers() {
    AddPlainTask<SinOscillatorPeer>(peer::kStdSinOscillator, Role::kPeer, limit::kOneOut);
    AddPlainTask<FloatPannerPeer>(peer::kFloatPanner, Role::kPeer, limit::kThreeInTwoOut);
}

}  // namespace bench
