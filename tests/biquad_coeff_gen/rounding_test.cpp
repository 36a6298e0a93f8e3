// How the five outputs are rounded to floats. Away from the circle every
// output is the plain rounding of its value computed in double; where the
// poles would reach the circle only b1 and b2 move inward, and the
// coefficients a type ties to them move with them.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "biquad_fixture.h"

using reference::Coefficients;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace rounding_test {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// A double model of one evaluation, written from the formulas: the tables
// hold floats of the trigonometric values, a read interpolates between two
// entries in double, and the formulas run in double from there, with the
// per-block factors (d, q) stored as floats.
class DoubleModel {
public:
    DoubleModel(reference::Mode mode, float rate) : m_mode(mode), m_rate(rate) {
        const auto tens_of_khz = static_cast<float>(static_cast<double>(rate) * 0.0001);
        const auto khz_scale = static_cast<float>(2048.0 / (0.5 * tens_of_khz));
        m_freq_scale = mode == reference::kKhz ? khz_scale : static_cast<float>(khz_scale * 0.001);
    }

    enum Table { kTan, kCot, kSin, kCos };

    double Read(Table table, float pitch) const {
        // Reads stop at entry 2047 in the tangent tables, 1/4096 of a step
        // short of entry 2048 in the others.
        const double top = table == kTan ? 2047.0 : 2048.0 - 1.0 / 4096.0;
        double x = m_mode == reference::kOct ? std::fabs(1.0 + static_cast<double>(pitch)) * 890.4347534179688
                                             : std::fabs(static_cast<double>(pitch)) * static_cast<double>(m_freq_scale);
        x = x < top ? x : top;
        const int k = static_cast<int>(x);
        const double here = Entry(table, k);
        const double next = k < 2048 ? Entry(table, k + 1) : here;
        return here + (x - k) * (next - here);
    }

    Coefficients Evaluate(int type, float pitch, float res, float balance) const {
        const double r = static_cast<double>(res) * static_cast<double>(balance);
        switch (type) {
            case reference::kBpf: {
                const double rho = 1.0 - (1.0 - res) * (1.0 - res);
                return Resonator(rho, 1.0 - rho, Read(kCos, pitch));
            }
            case reference::kBpfPeak: {
                const double u = 1.0 - r;
                return Resonator(1.0 - u * u, u, Read(kCos, pitch));
            }
            case reference::kNotch: {
                const double rho = static_cast<double>(0.9999f) - res;
                const double b = -2.0 * Read(kCos, pitch);
                const double n = rho + (1.0 - rho) * (1.0 - rho) / (std::fabs(b) + 2.0);
                return {n, n * b, n, rho * b, rho * rho};
            }
            case reference::kLpfB: {
                const auto d = static_cast<float>(1.5 * (static_cast<double>(1.001f) - r));
                const double w = Read(kCot, pitch);
                const double w2 = w * w;
                const double f = 1.0 / (1.0 + d * w + w2);
                return {f, 2.0 * f, f, 2.0 * f * (1.0 - w2), f * (1.0 - d * w + w2)};
            }
            case reference::kLpfD:
            case reference::kHpfD: {
                const double base = static_cast<double>(0.45f) + r;
                const double square = base * base;
                const auto q = static_cast<float>((square * square) * (square * square));
                const bool low = type == reference::kLpfD;
                const double w = Read(low ? kTan : kCot, pitch);
                const double w2 = w * w;
                const double damping = w / q;
                const double f = 1.0 / (1.0 + w2 + damping);
                const double a = w2 * f;
                const double sign = low ? 1.0 : -1.0;
                return {a, 2.0 * sign * a, a, -2.0 * sign * f * (1.0 - w2), f * (1.0 + w2 - damping)};
            }
        }
        ADD_FAILURE() << "no model of " << reference::TypeName(type);
        return {};
    }

private:
    static Coefficients Resonator(double rho, double scale, double cs) {
        return {scale, 0.0, -rho * scale, -2.0 * rho * cs, rho * rho};
    }

    double Entry(Table table, int i) const {
        double half_angle;
        if (m_mode == reference::kOct) {
            const float nyquist = m_rate * 0.5f;
            double hz = 13.75 * std::pow(2.0, i / 89.0434799194336 - 10.0);
            if (hz >= nyquist) hz = nyquist * 0.995f;
            half_angle = kPi * hz / m_rate;
        } else {
            const double j = i == 0 ? 1.0 : i;
            half_angle = kPi * j / 4096.0;
            if (table == kSin || table == kCos) return Float(table, kTwoPi * j / 4096.0);
        }
        return Float(table, half_angle, 2.0 * half_angle);
    }
    static double Float(Table table, double angle) {
        return static_cast<float>(table == kSin ? std::sin(angle) : std::cos(angle));
    }
    static double Float(Table table, double half_angle, double angle) {
        const double tangent = std::tan(half_angle);
        switch (table) {
            case kTan: return static_cast<float>(tangent);
            case kCot: return static_cast<float>(1.0 / tangent);
            default: return Float(table, angle);
        }
    }

    reference::Mode m_mode;
    float m_rate;
    float m_freq_scale;
};

// The Auto balancing factors of the balanced types modelled here, by
// "Cascade" entry "1" to "8".
float AutoFactor(int type, int cascade) {
    static const float kLpfB[8] = {0.985f, 0.902f, 0.812f, 0.7415f, 0.687f, 0.645f, 0.6115f, 0.5845f};
    static const float kLpfD[8] = {1, 0.754f, 0.682f, 0.6475f, 0.627f, 0.6138f, 0.6045f, 0.5975f};
    static const float kHpfD[8] = {1, 0.757f, 0.683f, 0.648f, 0.624f, 0.6135f, 0.6053f, 0.597f};
    static const float kBpfPeak[8] = {0.975f, 0.799f, 0.585f, 0.454f, 0.368f, 0.308f, 0.265f, 0.232f};
    switch (type) {
        case reference::kLpfB: return kLpfB[cascade];
        case reference::kLpfD: return kLpfD[cascade];
        case reference::kHpfD: return kHpfD[cascade];
        case reference::kBpfPeak: return kBpfPeak[cascade];
        default: return 1.0f;
    }
}

// The section as floats keeps its poles inside without any help.
bool PlainlyStable(const Coefficients& c) {
    const double b1 = static_cast<float>(c.b1);
    const double b2 = static_cast<float>(c.b2);
    return std::fabs(b2) < 1.0 && std::fabs(b1) < 1.0 + b2;
}

// |H| of the section at `hz`.
double Gain(const Coefficients& c, double hz, double rate) {
    const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((c.a0 + c.a1 * z1 + c.a2 * z2) / (1.0 + c.b1 * z1 + c.b2 * z2));
}

// Pitch/Freq across the whole of a mode's table, and a little past it.
float PitchAt(reference::Mode mode, float rate, int step, int steps) {
    const double t = static_cast<double>(step) / (steps - 1);
    switch (mode) {
        case reference::kOct: return static_cast<float>(-1.0 + 2.35 * t);
        case reference::kKhz: return static_cast<float>(1.02 * t * rate / 20000.0);
        default: return static_cast<float>(1.02 * t * rate / 20.0);
    }
}

}  // namespace

TEST_F(BiquadTest, AwayFromTheCircleEveryOutputIsThePlainRoundingOfItsDoubleValue) {
    // An odd block: the per-sample routine's pairs and its single last sample.
    constexpr int kSteps = 1023;
    struct Balance {
        int balancing;
        int cascade;
    };
    const Balance balances[] = {{kManual, 0}, {kAuto, 3}, {kAuto, 5}, {kAuto, 6}};
    const int types[] = {reference::kBpf, reference::kBpfPeak, reference::kNotch,
                         reference::kLpfB, reference::kLpfD,    reference::kHpfD};
    const float resonances[] = {0.0f, 0.137f, 0.5f, 0.731f, 0.9f, 0.99f};
    int compared = 0, in_zone = 0;
    for (float rate : {44100.0f, 96000.0f}) {
        for (reference::Mode mode : {reference::kOct, reference::kKhz, reference::kHz}) {
            const DoubleModel model(mode, rate);
            for (int type : types) {
                for (const Balance& balance : balances) {
                    if (balance.balancing == kAuto && !reference::IsBalanced(type)) continue;
                    for (float res : resonances) {
                        Settings settings;
                        settings.type = type;
                        settings.freq_mode = mode;
                        settings.rate = rate;
                        settings.res = res;
                        settings.balancing = balance.balancing;
                        settings.cascade = balance.cascade;
                        settings.block = kSteps;
                        settings.honour_sleep = false;
                        settings.pitch_signal = [=](int64_t clock) {
                            return PitchAt(mode, rate, static_cast<int>(clock % kSteps), kSteps);
                        };
                        host::Instance& instance = Open(settings);
                        instance.process(kSteps);
                        const float factor =
                            balance.balancing == kAuto ? AutoFactor(type, balance.cascade) : 1.0f;
                        for (int step = 0; step < kSteps; ++step) {
                            const float pitch = PitchAt(mode, rate, step, kSteps);
                            const Coefficients expected = model.Evaluate(type, pitch, res, factor);
                            if (!PlainlyStable(expected)) {
                                ++in_zone;
                                continue;
                            }
                            const Coefficients actual = At(instance, step);
                            ++compared;
                            for (int i = 0; i < 5; ++i) {
                                if (actual[i] == static_cast<float>(expected[i])) continue;
                                ADD_FAILURE() << reference::TypeName(type) << " at " << rate << " Hz, mode " << mode
                                              << ", Pitch/Freq " << pitch * 10.0f << " V, Res/Q " << res * 10.0f
                                              << " V, balance " << factor << ": coefficient " << i << " is "
                                              << actual[i] << ", plain rounding gives "
                                              << static_cast<float>(expected[i]) << " (double " << expected[i] << ")";
                                step = kSteps;
                                break;
                            }
                        }
                        m_instances.clear();
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 200000);
    // The zone: cutoffs within a few hertz of 0 and of Nyquist, and the
    // sweeps' ends past the top of the tables, which all read its last position.
    EXPECT_LT(in_zone, compared / 10);
}

TEST_F(BiquadTest, TiedCoefficientsFollowThePolesWhereTheyMoveInward) {
    // Sub-audio cutoffs in Oct mode (-5 V is 0.43 Hz, -10 V 0.0134 Hz),
    // where b1 and b2 are moved inward: the all-pass keeps a0 = b2, a1 = b1
    // and so its unit gain, Notch 2 and the bell keep a1 = b1. Per sample
    // (pairs and the odd last one) and once per block.
    const float pitches[] = {-0.5f, -0.6f, -0.8f, -1.0f, -1.15f};
    const float resonances[] = {0.0f, 0.5f, 0.9f, 0.99f};
    for (float rate : {44100.0f, 96000.0f}) {
        for (int type : {reference::kAllpass, reference::kNotch2, reference::kParametric}) {
            for (float res : resonances) {
                for (bool streaming : {false, true}) {
                    for (size_t p = 0; p < std::size(pitches); ++p) {
                        Settings settings;
                        settings.type = type;
                        settings.rate = rate;
                        settings.res = res;
                        settings.honour_sleep = false;
                        settings.block = 3;
                        const float pitch = pitches[p];
                        if (streaming)
                            settings.pitch_signal = [pitch](int64_t) { return pitch; };
                        else
                            settings.pitch = pitch;
                        host::Instance& instance = Open(settings);
                        instance.process(3);
                        const std::string where = std::string(reference::TypeName(type)) + " at " +
                                                  std::to_string(rate) + " Hz, " + std::to_string(pitch * 10.0f) +
                                                  " V, Res/Q " + std::to_string(res * 10.0f) + " V" +
                                                  (streaming ? ", per sample" : ", once per block");
                        for (int64_t clock = 0; clock < 3; ++clock) {
                            const Coefficients c = At(instance, clock);
                            EXPECT_EQ(c.a1, c.b1) << where;
                            if (type != reference::kAllpass) continue;
                            EXPECT_EQ(c.a0, c.b2) << where;
                            EXPECT_EQ(c.a2, 1.0) << where;
                            for (double hz : {0.0, 0.1, 1.0, 10.0, 1000.0})
                                EXPECT_NEAR(Gain(c, hz, rate), 1.0, 1e-6) << where << ", gain at " << hz << " Hz";
                        }
                        m_instances.clear();
                    }
                }
            }
        }
    }
}

}  // namespace rounding_test
