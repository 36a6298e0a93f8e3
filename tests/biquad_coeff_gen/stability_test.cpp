// The sections the module writes stay stable: for every cutoff the
// Pitch/Freq pin can reach, in every mode and at every rate, and every Res/Q
// below 10 V, the poles of 1 + b1 z^-1 + b2 z^-2 (the float outputs, as the
// engine reads them) lie strictly inside the unit circle. BPF and BPF Peak
// at 10 V put them on it: the documented self-oscillation.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "biquad_fixture.h"

using reference::Coefficients;

namespace {

// Largest pole magnitude of z^2 + b1 z + b2, in double from the floats.
double PoleRadius(double b1, double b2) {
    const double discriminant = b1 * b1 - 4.0 * b2;
    if (discriminant < 0.0) return std::sqrt(b2);
    // The larger root without cancellation, the other from the product b2.
    const double q = -0.5 * (b1 + std::copysign(std::sqrt(discriminant), b1));
    if (q == 0.0) return 0.0;
    return std::max(std::fabs(q), std::fabs(b2 / q));
}

// Pitch/Freq volts from the bottom of each mode to a little past its top:
// -10 V (0.0134 Hz in Oct mode, where 1 V is an octave) to 14 V (past the
// end of the octave tables at 13 V); the Khz and Hz modes from -10 V (the
// sign is ignored) to 5 % above the Nyquist frequency.
struct Sweep {
    double from_volts;
    double to_volts;
};

Sweep SweepOf(reference::Mode mode, double rate) {
    switch (mode) {
        case reference::kOct: return {-10.0, 14.0};
        case reference::kKhz: return {-10.0, 1.05 * rate / 2000.0};
        default: return {-10.0, 1.05 * rate / 2.0};
    }
}

bool ReadsGain(int type) { return type == reference::kParametric; }

}  // namespace

TEST_F(BiquadTest, PolesStayInsideTheUnitCircleForEveryReachableCutoff) {
    // An odd block: the per-sample routine's pairs and its single tail.
    constexpr int32_t kSteps = 1023;
    const double rates[] = {8000.0, 44100.0, 96000.0, 384000.0};
    const float below_ten_volts = std::nextafter(1.0f, 0.0f);
    const float resonances[] = {0.0f, 0.3f, 0.7f, 0.95f, 0.9999f, below_ten_volts};
    const float gains[] = {0.0f, 0.5f, 1.0f};
    int checked = 0;
    for (double rate : rates) {
        for (reference::Mode mode : {reference::kOct, reference::kKhz, reference::kHz}) {
            const Sweep sweep = SweepOf(mode, rate);
            auto volts_at = [&](int64_t step) {
                return sweep.from_volts + (sweep.to_volts - sweep.from_volts) * static_cast<double>(step) / (kSteps - 1);
            };
            for (int type = reference::kLpfA; type < reference::kTypeCount; ++type) {
                for (float res : resonances) {
                    for (float gain : gains) {
                        if (!ReadsGain(type) && gain != 0.5f) continue;
                        Settings settings;
                        settings.type = type;
                        settings.freq_mode = mode;
                        settings.rate = static_cast<float>(rate);
                        settings.block = kSteps;
                        settings.res = res;
                        settings.gain = gain;
                        settings.honour_sleep = false;
                        settings.pitch_signal = [&](int64_t clock) {
                            return static_cast<float>(volts_at(clock % kSteps) / 10.0);
                        };
                        host::Instance& instance = Open(settings);
                        instance.process(kSteps);
                        std::vector<double> volts_of_clock;
                        for (int64_t step = 0; step < kSteps; ++step) volts_of_clock.push_back(volts_at(step));
                        // The once-per-block path at both ends of the sweep.
                        for (int64_t step : {int64_t{0}, int64_t{1}, int64_t{kSteps - 2}, int64_t{kSteps - 1}}) {
                            instance.setValue(kPitch, static_cast<float>(volts_at(step) / 10.0));
                            instance.process(1);
                            volts_of_clock.push_back(volts_at(step));
                        }
                        for (size_t clock = 0; clock < volts_of_clock.size(); ++clock) {
                            const Coefficients c = At(instance, static_cast<int64_t>(clock));
                            const double radius = PoleRadius(c.b1, c.b2);
                            ++checked;
                            if (radius < 1.0) continue;
                            const double volts = volts_of_clock[clock];
                            ADD_FAILURE() << reference::TypeName(type) << " at " << rate << " Hz, mode " << mode << ", "
                                          << volts << " V, Res/Q " << res * 10.0f << " V, Gain " << gain * 10.0f
                                          << " V: b1 " << c.b1 << ", b2 " << c.b2 << ", pole radius " << radius;
                            break;  // one report per sweep
                        }
                        EXPECT_TRUE(instance.bufferViolations().empty());
                        m_instances.clear();
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 500000);
}

TEST_F(BiquadTest, BandPassesAtTenVoltsRingOnTheUnitCircle) {
    // Res/Q at 10 V is the published maximum: BPF and BPF Peak oscillate at
    // the cutoff by design, so their poles stay exactly on the circle.
    for (int type : {reference::kBpf, reference::kBpfPeak}) {
        for (float pitch : {-0.5f, 0.0f, 0.5f, 0.9f}) {
            Settings settings;
            settings.type = type;
            settings.res = 1.0f;
            settings.pitch = pitch;
            host::Instance& instance = Open(settings);
            instance.process(16);
            const Coefficients c = At(instance, 0);
            EXPECT_EQ(c.b2, 1.0) << reference::TypeName(type) << " at " << pitch * 10 << " V";
            EXPECT_LE(std::fabs(c.b1), 2.0) << reference::TypeName(type);
        }
    }
}
