// Peers of the coefficient generator: what a user writes when he computes a
// low-pass section per sample himself, from the textbook formulas and the
// standard library's trigonometry, in float and in double.
//
// Both read the cutoff as the generator's "Khz" mode does (1.0 = 10 kHz, no
// exponential needed) and the resonance once per block, and write the five
// coefficients in the generator's sign convention,
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
#include <math.h>

#include <cmath>

#include "catalogue.h"
#include "plain_subject.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHzPerUnit = 10000.0;  // "Khz" mode: 1.0 is 10 V, 10 kHz

inline void SinCos(double angle, double* sine, double* cosine) { ::sincos(angle, sine, cosine); }
inline void SinCos(float angle, float* sine, float* cosine) { ::sincosf(angle, sine, cosine); }

// Bilinear low-pass with W = tan(pi f / fs): one tan per sample.
struct TanLowPass {
    template <class Real>
    static void Coefficients(Real w_half, Real q, Real out[5]) {
        const Real w = std::tan(w_half);
        const Real w2 = w * w;
        const Real norm = Real(1) / (Real(1) + w / q + w2);
        out[0] = w2 * norm;
        out[1] = Real(2) * out[0];
        out[2] = out[0];
        out[3] = Real(2) * (w2 - Real(1)) * norm;
        out[4] = (Real(1) - w / q + w2) * norm;
    }
};

// The cookbook low-pass from sin and cos of w0 = 2 pi f / fs: one sincos per sample.
struct SinCosLowPass {
    template <class Real>
    static void Coefficients(Real w_half, Real q, Real out[5]) {
        Real sine, cosine;
        SinCos(Real(2) * w_half, &sine, &cosine);
        const Real alpha = sine / (Real(2) * q);
        const Real norm = Real(1) / (Real(1) + alpha);
        out[0] = Real(0.5) * (Real(1) - cosine) * norm;
        out[1] = (Real(1) - cosine) * norm;
        out[2] = out[0];
        out[3] = Real(-2) * cosine * norm;
        out[4] = (Real(1) - alpha) * norm;
    }
};

template <class Formula, class Real>
class CookbookPeer : public PlainRoutine<CookbookPeer<Formula, Real>> {
public:
    explicit CookbookPeer(int32_t block) : PlainRoutine<CookbookPeer<Formula, Real>>(block) {
        this->stream(&m_cutoff, CutoffKhzSweep());
        this->stream(&m_res, ResonanceSweep());
    }
    void Process(int32_t start, int32_t count) {
        const Real q = Real(0.5) + Real(10) * static_cast<Real>(m_res[start]);
        const Real radians_per_unit = static_cast<Real>(kPi * kHzPerUnit / kSampleRateHz);
        for (int32_t i = start; i < start + count; ++i) {
            Real c[5];
            Formula::Coefficients(radians_per_unit * std::fabs(static_cast<Real>(m_cutoff[i])), q, c);
            for (int k = 0; k < 5; ++k) m_out[k][i] = static_cast<float>(c[k]);
        }
    }

private:
    static constexpr double kSampleRateHz = 44100.0;
    float* m_cutoff = nullptr;
    float* m_res = nullptr;
    float* m_out[5] = {this->output(), this->output(), this->output(), this->output(), this->output()};
};

}  // namespace

void AddCookbookPeers() {
    AddPlainTask<CookbookPeer<TanLowPass, float>>(peer::kCookbookTanFloat, Role::kPeer, limit::kOneInFiveOut);
    AddPlainTask<CookbookPeer<TanLowPass, double>>(peer::kCookbookTanDouble, Role::kPeer, limit::kOneInFiveOut);
    AddPlainTask<CookbookPeer<SinCosLowPass, float>>(peer::kCookbookSinCosFloat, Role::kPeer, limit::kOneInFiveOut);
    AddPlainTask<CookbookPeer<SinCosLowPass, double>>(peer::kCookbookSinCosDouble, Role::kPeer, limit::kOneInFiveOut);
}

}  // namespace bench
