// The host's filter engine, which renders the coefficient streams as sound:
// fed sine waves through sections with known responses, its steady output
// must have the gain H(z) gives at that frequency, computed here in double
// from the float coefficients and from the textbook design: a notch's zero,
// a low-pass's unity gain at 0 Hz, a resonator's peak.
#include <cmath>
#include <complex>
#include <string>

#include "filter_engine.h"
#include "instance.h"
#include "reference_coefficients.h"

#include <gtest/gtest.h>

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace filter_engine_test {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;

enum EnginePin { kAudioIn = 0, kA0 = 1, kA1, kA2, kB1, kB2, kFunction = 6, kReads = 7, kAudioOut = 8 };

struct Section {
    float a0, a1, a2, b1, b2;
};

Section AsFloats(const reference::Coefficients& c) {
    return {static_cast<float>(c.a0), static_cast<float>(c.a1), static_cast<float>(c.a2), static_cast<float>(c.b1),
            static_cast<float>(c.b2)};
}

// |H| at `hz`, H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2).
double Gain(const Section& s, double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / kRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((static_cast<double>(s.a0) + static_cast<double>(s.a1) * z1 + static_cast<double>(s.a2) * z2) /
                    (1.0 + static_cast<double>(s.b1) * z1 + static_cast<double>(s.b2) * z2));
}

// The engine's steady output amplitude for a unit sine (or, at 0 Hz, the
// level for a constant input of 1), after `settle` samples.
double EngineGain(const Section& s, double hz, int64_t settle) {
    host::InstanceOptions options;
    options.sample_rate = static_cast<float>(kRate);
    options.block_size = 256;
    host::Instance engine(host::FilterEngineLibrary(), options);
    EXPECT_TRUE(engine.valid());
    engine.setChoice(kFunction, 2);  // IIR(all)
    engine.setValue(kA0, s.a0);
    engine.setValue(kA1, s.a1);
    engine.setValue(kA2, s.a2);
    engine.setValue(kB1, s.b1);
    engine.setValue(kB2, s.b2);
    engine.setSignal(kAudioIn, [hz](int64_t clock) {
        return hz == 0.0 ? 1.0f : static_cast<float>(std::sin(2.0 * kPi * hz * static_cast<double>(clock) / kRate));
    });
    engine.open();
    // Whole periods of the sine after the transient, correlated with it.
    const int64_t periods = hz == 0.0 ? 1 : static_cast<int64_t>(std::ceil(4800.0 * hz / kRate));
    const int64_t measure = hz == 0.0 ? 256 : static_cast<int64_t>(std::llround(static_cast<double>(periods) * kRate / hz));
    engine.process(settle + measure);
    const std::vector<float>& out = engine.output(kAudioOut);
    double in_phase = 0.0, quadrature = 0.0;
    for (int64_t t = settle; t < settle + measure; ++t) {
        const double y = out[static_cast<size_t>(t)];
        if (hz == 0.0) {
            in_phase += y / static_cast<double>(measure);
            continue;
        }
        const double phase = 2.0 * kPi * hz * static_cast<double>(t) / kRate;
        in_phase += 2.0 * y * std::sin(phase) / static_cast<double>(measure);
        quadrature += 2.0 * y * std::cos(phase) / static_cast<double>(measure);
    }
    return std::hypot(in_phase, quadrature);
}

}  // namespace

TEST(FilterEngine, SteadyGainsMatchTheTransferFunctionAtKnownPoints) {
    struct Case {
        const char* what;
        int type;
        double cutoff_hz;
        float res;
        double probe_hz;
        double textbook_gain;  // what the design promises there
        double textbook_tolerance;
    } cases[] = {
        {"LPF B passes 0 Hz at unity", reference::kLpfB, 1000.0, 0.0f, 0.0, 1.0, 1e-5},
        {"LPF C passes 0 Hz at unity", reference::kLpfC, 300.0, 0.5f, 0.0, 1.0, 3e-5},
        {"Notch silences its cutoff", reference::kNotch, 1000.0, 0.2f, 1000.0, 0.0, 2e-3},
        {"Notch 2 silences its cutoff", reference::kNotch2, 2500.0, 0.5f, 2500.0, 0.0, 2e-3},
        // BPF Peak peaks at 1 / (1 - r): 10 at Res 9 V.
        {"BPF Peak resonates at its cutoff", reference::kBpfPeak, 2000.0, 0.9f, 2000.0, 10.0, 0.2},
        {"BPF has unity gain at its cutoff", reference::kBpf, 2000.0, 0.5f, 2000.0, 1.0, 2e-2},
        {"Allpass passes everything", reference::kAllpass, 5000.0, 0.3f, 3100.0, 1.0, 1e-5},
        {"HPF B stops far below its cutoff", reference::kHpfB, 4000.0, 0.0f, 100.0, 6.25e-4, 1e-4},
    };
    for (const Case& c : cases) {
        const Section section = AsFloats(reference::Exact(c.type, c.cutoff_hz, kRate, c.res, 0.5f, 1.0f));
        const double expected = Gain(section, c.probe_hz);
        EXPECT_NEAR(expected, c.textbook_gain, c.textbook_tolerance) << c.what << ": the design";
        const double measured = EngineGain(section, c.probe_hz, 24000);
        EXPECT_NEAR(measured, expected, 1e-4 * std::max(1.0, expected)) << c.what;
    }
}

}  // namespace filter_engine_test
