// The development host's wavetable provider: the layout the oscillator
// reads, table n holding exactly the first n harmonics, the textbook series,
// the pulse entries, and a rendered wave that stays below the frequency limit.
#include <cmath>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

constexpr double kPi = 3.14159265358979323846;
const host::WavetableProvider& Provider() { return host::WavetableProvider::Shared(); }

// One cycle of sin and cos at 2048 points, so that analysing 2,560 tables
// costs no trigonometry per point (the 32-bit targets run emulated on some
// machines, where each libm call is slow).
struct UnitCycle {
    double sine[2048];
    double cosine[2048];
    UnitCycle() {
        for (int j = 0; j < 2048; ++j) {
            sine[j] = std::sin(2.0 * kPi * j / 2048.0);
            cosine[j] = std::cos(2.0 * kPi * j / 2048.0);
        }
    }
};
const UnitCycle& Cycle() {
    static const UnitCycle cycle;
    return cycle;
}

// Amplitudes of sin and cos of harmonic n in one cycle of 2048 entries.
struct Harmonic {
    double sine;
    double cosine;
};
Harmonic Analyse(const std::vector<double>& cycle, int n) {
    Harmonic h{0.0, 0.0};
    for (int j = 0; j < 2048; ++j) {
        const int phase = (n * j) % 2048;
        h.sine += cycle[j] * Cycle().sine[phase];
        h.cosine += cycle[j] * Cycle().cosine[phase];
    }
    h.sine /= 1024.0;
    h.cosine /= 1024.0;
    return h;
}

std::vector<double> Difference(const float* table, const float* previous) {
    std::vector<double> cycle(2048);
    for (int j = 0; j < 2048; ++j) cycle[j] = static_cast<double>(table[j]) - (previous ? previous[j] : 0.0);
    return cycle;
}

// The textbook series of "Saw", "Ramp", "Square" and "Triangle".
Harmonic Textbook(int waveform, int n) {
    const double alternating = n % 2 == 1 ? 1.0 : -1.0;
    switch (waveform) {
        case 1:
            return {2.0 / kPi * alternating / n, 0.0};
        case 2:
            return {-2.0 / kPi * alternating / n, 0.0};
        case 5:
            return {n % 2 == 1 ? 4.0 / (kPi * n) : 0.0, 0.0};
        case 6:
            return {n % 2 == 1 ? 8.0 / (kPi * kPi * n * n) * (((n - 1) / 2) % 2 == 0 ? 1.0 : -1.0) : 0.0, 0.0};
        default:
            return {0.0, 0.0};
    }
}

}  // namespace

TEST(WavetableProvider, LayoutOfTheSet) {
    const host::WavetableSet* set = Provider().set();
    EXPECT_EQ(&Provider(), &host::WavetableProvider::Shared()) << "one provider per process";
    EXPECT_EQ(Provider().bytes(), (1u + 20u * 256u) * 2052u * sizeof(float));  // about 42 MB
    for (int waveform = 0; waveform < 21; ++waveform) ASSERT_NE(set->entries[waveform], nullptr);
    for (int waveform = 1; waveform < 21; ++waveform)
        for (int n : {1, 2, 100, 256})
            EXPECT_EQ(Provider().table(waveform, n), set->entries[waveform] + 2052 * (n - 1));
    EXPECT_EQ(Provider().table(0, 200), set->entries[0]);
    const float* sine = set->entries[0];
    for (int j = 0; j < 2048; ++j) ASSERT_NEAR(sine[j], std::sin(2.0 * kPi * j / 2048.0), 1e-7) << j;
    // Entry 2048 continues the cycle in every table.
    for (int waveform = 0; waveform < 21; ++waveform)
        for (int n = 1; n <= (waveform == 0 ? 1 : 256); ++n) {
            const float* table = Provider().table(waveform, n);
            ASSERT_EQ(table[2048], table[0]) << waveform << " " << n;
        }
}

// Table n is table n - 1 plus harmonic n alone; the textbook waves have
// their textbook amplitudes, the others peak at 1 with all 256 harmonics;
// the pulse entries hold their wave at half amplitude.
TEST(WavetableProvider, TableNHoldsExactlyTheFirstNHarmonics) {
    for (int waveform = 1; waveform <= 10; ++waveform) {
        SCOPED_TRACE(host::kWavetableNames[waveform]);
        double energy = 0.0;
        for (int n = 1; n <= 256; ++n) {
            const std::vector<double> added =
                Difference(Provider().table(waveform, n), n > 1 ? Provider().table(waveform, n - 1) : nullptr);
            const Harmonic h = Analyse(added, n);
            double residual = 0.0;
            for (int j = 0; j < 2048; ++j) {
                const int phase = (n * j) % 2048;
                residual = std::max(
                    residual, std::fabs(added[j] - h.sine * Cycle().sine[phase] - h.cosine * Cycle().cosine[phase]));
            }
            ASSERT_LT(residual, 2e-6) << "table " << n << " adds more than harmonic " << n;
            energy += h.sine * h.sine + h.cosine * h.cosine;
            const Harmonic expected = Textbook(waveform, n);
            if (waveform == 1 || waveform == 2 || waveform == 5 || waveform == 6) {
                ASSERT_NEAR(h.sine, expected.sine, 1e-6) << n;
                ASSERT_NEAR(h.cosine, 0.0, 1e-6) << n;
            }
        }
        EXPECT_GT(energy, 0.01);
        const float* full = Provider().table(waveform, 256);
        double peak = 0.0;
        for (int j = 0; j < 2048; ++j) peak = std::max(peak, std::fabs(static_cast<double>(full[j])));
        if (waveform == 3 || waveform == 4 || waveform >= 7) {
            EXPECT_NEAR(peak, 1.0, 1e-6);
        }
        for (int n : {1, 9, 256}) {
            const float* plain = Provider().table(waveform, n);
            const float* pulse = Provider().table(waveform + 10, n);
            for (int j = 0; j < 2052; ++j) ASSERT_EQ(pulse[j], 0.5f * plain[j]);
        }
    }
}

// "Pulse:Saw" read twice, a width w apart, is a pulse train: w for 1 - w of
// the cycle, w - 1 for the rest.
TEST(WavetableProvider, PulseSawFormsAPulseOfTheGivenWidth) {
    const float* table = Provider().table(11, 256);
    for (double width : {0.1, 0.25, 0.5, 0.8}) {
        int high = 0, low = 0;
        for (int j = 0; j < 2048; ++j) {
            const double value = ReadTable(table, j + 2048.0 * width) - ReadTable(table, j);
            if (std::fabs(value - width) < 0.05) ++high;
            if (std::fabs(value - (width - 1.0)) < 0.05) ++low;
        }
        EXPECT_NEAR(high / 2048.0, 1.0 - width, 0.03) << width;
        EXPECT_NEAR(low / 2048.0, width, 0.03) << width;
    }
}

// A 440 Hz saw under system A with a 20000 Hz limit: every partial above the
// limit stays at the level of the linear interpolation's images, while
// without a limit system the saw's harmonics fold back far above it.
TEST(WavetableProvider, RenderedSawHasNoPartialAboveTheLimit) {
    auto spectrum_above_limit = [](int32_t system) {
        auto osc = MakeOscillator(OscLibrary());
        osc->setChoice(Waveform(1), 1);
        osc->setChoice(kLimitSystem, system);
        osc->open();
        osc->process(4410);  // 0.1 s: 10 Hz per bin, 44 cycles of 440 Hz
        const std::vector<float>& out = osc->output(kWaveOut);
        const size_t n = out.size();
        std::vector<double> windowed(n);  // Blackman-Harris window
        double gain = 0.0;
        for (size_t k = 0; k < n; ++k) {
            const double x = 2.0 * kPi * k / n;
            const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
            windowed[k] = w * out[k];
            gain += w;
        }
        // One bin at `hz`, its phasor turned by complex multiplication rather
        // than a sin and cos per sample (drift stays near 1e-13 over 4410).
        auto magnitude = [&](double hz) {
            const double step_re = std::cos(2.0 * kPi * hz / 44100.0), step_im = std::sin(2.0 * kPi * hz / 44100.0);
            double re = 0.0, im = 0.0, phasor_re = 1.0, phasor_im = 0.0;
            for (size_t k = 0; k < n; ++k) {
                re += windowed[k] * phasor_re;
                im += windowed[k] * phasor_im;
                const double turned_re = phasor_re * step_re - phasor_im * step_im;
                phasor_im = phasor_re * step_im + phasor_im * step_re;
                phasor_re = turned_re;
            }
            return 2.0 * std::hypot(re, im) / gain;
        };
        const double fundamental = magnitude(440.0);
        EXPECT_NEAR(fundamental, 2.0 / kPi, 0.01);
        EXPECT_GT(magnitude(45 * 440.0), 0.5 * 2.0 / (kPi * 45)) << "the 45th harmonic, 19800 Hz, sounds";
        double worst = 0.0;
        for (double hz = 20010.0; hz <= 22050.0; hz += 10.0) worst = std::max(worst, magnitude(hz));
        return 20.0 * std::log10(worst / fundamental);
    };
    const double limited_db = spectrum_above_limit(1);
    const double unlimited_db = spectrum_above_limit(0);
    EXPECT_LT(limited_db, -90.0);
    EXPECT_GT(unlimited_db, -40.0);
    std::printf("partials above 20000 Hz: %.1f dB with system A, %.1f dB with OFF\n", limited_db, unlimited_db);
}
