// Pitch to phase increment: the library-wide tables, both roundings, the
// linear modes, rebuilding for a new rate, and the drift's random source.
// A ramp table makes each output sample the wave's phase, so the phase
// advance shows the increment to a few parts in 10^9.
#include <cmath>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

struct Rendered {
    std::unique_ptr<host::Instance> osc;
    std::vector<float> out;
};

// Wave 1 alone on ramp tables, static root unless `streaming_root`.
Rendered RenderRamp(float rate, float root, float tuning, int32_t pitch_mode, bool streaming_root, int64_t samples,
               int32_t block = 1024) {
    OscOptions options;
    options.sample_rate = rate;
    options.block_size = block;
    options.tables = RampProbe().set();
    Rendered run{MakeOscillator(OscLibrary(), options), {}};
    run.osc->setChoice(kPitchMode, pitch_mode);
    if (streaming_root)
        run.osc->setSignal(kRootPitch, [root](int64_t) { return root; });
    else
        run.osc->setValue(kRootPitch, root);
    run.osc->setValue(Tuning(1), tuning);
    run.osc->open();
    run.osc->process(samples);
    run.out = run.osc->output(kWaveOut);
    EXPECT_TRUE(run.osc->bufferViolations().empty());
    return run;
}

// A tuning that makes the wave move about a tenth of a cycle per sample.
float TuningForTenthCycle(double increment) { return static_cast<float>(0.01 / increment); }

}  // namespace

// "Oct" mode, pitch held per block: PitchToIncrement rounds to the nearest
// fine step (ties to even), interpolates one table pair and scales by 2^k.
TEST(PitchConversion, OctModeBlockRateUsesNearestRounding) {
    const PitchFormulas formulas(44100.0f);
    struct Case {
        const char* what;
        float pitch;
    } cases[] = {
        {"0 V: 13.75 Hz", 0.0f},
        {"5 V: 440 Hz", 0.5f},
        {"6 V: 880 Hz", 0.6f},
        {"x = 1283.75: nearest step 1284, f = -0.25", 0.5f + 3.0f / 2048.0f},
        {"x = 1282.5: the tie goes to the even step", 0.5f + 1.0f / 1024.0f},
        {"-7.3 V", -0.7301f},
        {"13.37 V", 1.3372f},
        {"29.9 V", 2.9903f},
        {"-29.9 V", -2.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double nearest = formulas.IncrementNearest(c.pitch);
        const float tuning = TuningForTenthCycle(nearest);
        const Rendered run = RenderRamp(44100.0f, c.pitch, tuning, 0, false, 8192);
        auto phases = [&](double increment) {
            return AccumulatedPhases(0.0, 8192, [&](size_t) { return increment * 10.0 * tuning; });
        };
        EXPECT_TRUE(MatchesPhases(run.out, phases(nearest)));
        const double x = static_cast<double>(c.pitch) * 2560.0;
        if (std::floor(x) != std::nearbyint(x)) {
            EXPECT_FALSE(MatchesPhases(run.out, phases(formulas.IncrementFloor(c.pitch))));
        }
    }
    // The examples' exact values: pair 0 holds 13.75 / 44100 as a float, and
    // 5 V is 32 times that.
    EXPECT_EQ(static_cast<float>(formulas.IncrementNearest(0.0f)), 0.00031179138f);
    EXPECT_NEAR(formulas.IncrementNearest(0.5f), 440.0 / 44100.0, 440.0 / 44100.0 * 6e-8);
    EXPECT_NEAR(formulas.IncrementNearest(0.6f), 2.0 * formulas.IncrementNearest(0.5f), 880.0 / 44100.0 * 3e-7);  // 0.6f is not exactly 6 V
    EXPECT_NEAR(formulas.IncrementNearest(0.5f + 3.0f / 2048.0f), formulas.IncrementFloor(0.5f + 3.0f / 2048.0f),
                1e-5 * formulas.IncrementFloor(0.5f));
}

// Per-sample pitch ("High" accuracy with a streaming root) rounds down and
// stores each root increment in table units as a float.
TEST(PitchConversion, OctModePerSampleUsesFloorRounding) {
    const PitchFormulas formulas(44100.0f);
    for (float pitch : {0.0f, 0.5f, 0.5f + 3.0f / 2048.0f, 0.5f + 1.0f / 1024.0f, -0.73f, 1.337f, 2.2f}) {
        SCOPED_TRACE(pitch);
        const double floor = formulas.IncrementFloor(pitch);
        const float tuning = TuningForTenthCycle(floor);
        const Rendered run = RenderRamp(44100.0f, pitch, tuning, 0, true, 8192);
        const float units = static_cast<float>(floor * 20480.0);  // g = 1.0 * 10 * 2048
        EXPECT_TRUE(MatchesPhases(run.out, AccumulatedPhases(0.0, 8192, [&](size_t) {
                                      return static_cast<double>(units) * tuning / 2048.0;
                                  })));
        if (pitch == 0.5f + 3.0f / 2048.0f) {
            const float nearest_units = static_cast<float>(formulas.IncrementNearest(pitch) * 20480.0);
            EXPECT_FALSE(MatchesPhases(run.out, AccumulatedPhases(0.0, 8192, [&](size_t) {
                                           return static_cast<double>(nearest_units) * tuning / 2048.0;
                                       })));
        }
    }
}

// "Khz": 1 V is 1000 Hz; "Hz": 1 V is 1 Hz; both per block and per sample.
TEST(PitchConversion, LinearModes) {
    for (float rate : {44100.0f, 48000.0f}) {
        const PitchFormulas formulas(rate);
        struct Case {
            int32_t mode;
            float pitch;
            float scale;
        } cases[] = {{1, 0.1f, formulas.khz_scale()}, {1, 0.44f, formulas.khz_scale()},
                     {2, 44.0f, formulas.hz_scale()}, {2, 0.1f, formulas.hz_scale()}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " mode " << c.mode << " pitch " << c.pitch);
            const double increment = static_cast<double>(c.pitch) * c.scale;
            const float tuning = TuningForTenthCycle(increment);
            const Rendered block = RenderRamp(rate, c.pitch, tuning, c.mode, false, 4096);
            EXPECT_TRUE(MatchesPhases(block.out, AccumulatedPhases(0.0, 4096, [&](size_t) {
                                          return increment * 10.0 * tuning;
                                      })));
            const Rendered per_sample = RenderRamp(rate, c.pitch, tuning, c.mode, true, 4096);
            const float units = c.pitch * (c.scale * 20480.0f);
            EXPECT_TRUE(MatchesPhases(per_sample.out, AccumulatedPhases(0.0, 4096, [&](size_t) {
                                          return static_cast<double>(units) * tuning / 2048.0;
                                      })));
        }
    }
    // The examples: 1 V is 1000 / rate in "Khz" and 1 / rate in "Hz".
    EXPECT_NEAR(0.1 * PitchFormulas(44100.0f).khz_scale(), 1000.0 / 44100.0, 1e-9);
    EXPECT_NEAR(0.1 * PitchFormulas(44100.0f).hz_scale(), 1.0 / 44100.0, 1e-12);
}

// The tables follow the rate of each Open: alternating rates, every instance
// gets its own rate's increments (over one second, so that a table left over
// from the other rate would be far off).
TEST(PitchConversion, TablesFollowTheSampleRate) {
    for (float rate : {48000.0f, 44100.0f, 96000.0f, 44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        const PitchFormulas formulas(rate);
        const Rendered run = RenderRamp(rate, 0.5f, 1.0f, 0, false, static_cast<int64_t>(rate));
        const double increment = formulas.IncrementNearest(0.5f);
        EXPECT_NEAR(increment, 440.0 / rate, 440.0 / rate * 6e-8);
        EXPECT_TRUE(MatchesPhases(run.out, AccumulatedPhases(0.0, run.out.size(), [&](size_t) {
                                      return increment * 10.0;
                                  }), 5e-7));
    }
}

// The pitch table, read by the frequency limit: entry 3600 + 120 per volt.
// With the limit at exactly ten times a table entry the wave keeps exactly
// ten harmonics, which only the exact entry gives.
TEST(PitchConversion, PitchTableEntriesThroughTheFrequencyLimit) {
    const PitchFormulas formulas(44100.0f);
    struct Case {
        float root_volts;
        int index;
    } cases[] = {{0.0f, 3600}, {5.0f, 4200}, {-3.0f, 3240}, {2.5f, 3900}, {7.3f, 4476}, {-1.5f, 3420}};
    EXPECT_EQ(formulas.PitchTableEntry(3600), 13.75f);
    EXPECT_EQ(formulas.PitchTableEntry(4200), 440.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root_volts);
        const float entry = formulas.PitchTableEntry(c.index);
        for (float limit_factor : {10.0f, 10.5f, 9.99f}) {
            OscOptions options;
            options.tables = CountProbe().set();
            auto osc = MakeOscillator(OscLibrary(), options);
            osc->setValue(kRootPitch, Volts(c.root_volts));
            osc->setValue(Tuning(1), Volts(10.0));  // ratio 10: the wave's frequency is ten times the entry
            const float wave_hz = static_cast<float>(entry * 10.0f) * 1.0f;
            const float limit_hz = wave_hz * limit_factor;
            osc->setValue(kFreqLimit, limit_hz / 10.0f);
            osc->setChoice(Waveform(1), 1);
            osc->open();
            osc->process(64);
            // The count probe's saw tables read 1000 + harmonics.
            const auto expected = static_cast<int>(std::min<double>(256, std::trunc((limit_hz / 10.0f * 10.0f) / wave_hz)));
            EXPECT_EQ(osc->output(kWaveOut).at(10), 1000.0f + expected) << "limit x" << limit_factor;
        }
    }
}

// The first three draws after load, whichever instance draws first; an
// instance with depth 0 never draws.
TEST(PitchConversion, DriftRandomSequenceFromItsLoadTimeSeed) {
    DriftSequence sequence;
    EXPECT_NEAR(sequence.Next(), 0.011956939, 5e-10);
    EXPECT_NEAR(sequence.Next(), 0.0070686513, 5e-11);
    EXPECT_NEAR(sequence.Next(), -0.00049887144, 5e-12);

    FreshLibrary library;
    OscOptions options;
    options.block_size = 1024;
    options.tables = RampProbe().set();
    auto still = MakeOscillator(*library, options);  // depth 0 V: no drift
    still->setChoice(kDriftRate, 0);
    still->open();
    still->process(4096);

    auto drifting = MakeOscillator(*library, options);
    drifting->setValue(kDriftDepth, Volts(10.0));
    drifting->setChoice(kDriftRate, 0);  // "1/100": 441 samples, raised to the block of 1024, one block per target
    drifting->setValue(Tuning(1), Volts(10.0));
    drifting->open();
    drifting->process(3 * 1024);

    const double increment = PitchFormulas(44100.0f).IncrementNearest(0.5f);
    DriftSequence expected;
    std::vector<double> factors;
    for (int block = 0; block < 3; ++block) factors.push_back(static_cast<float>(expected.Next() * 1.0 + 1.0));
    EXPECT_TRUE(MatchesPhases(drifting->output(kWaveOut), AccumulatedPhases(0.0, 3 * 1024, [&](size_t k) {
                                  return increment * factors[k / 1024] * 10.0;
                              })));
    EXPECT_TRUE(MatchesPhases(still->output(kWaveOut),
                              AccumulatedPhases(0.0, 4096, [&](size_t) { return increment * 10.0 * 0.1f; })));
}

// A new "Pitch Mode" takes the present "Root Pitch" value at once: 0.5 V is
// about 15.4 Hz in "Oct", then 500 Hz in "Khz", then 0.5 Hz in "Hz". A mode
// off the list keeps the increment it finds, also when the root then moves.
TEST(PitchConversion, PitchModeChangeRecomputesTheRootIncrement) {
    const PitchFormulas formulas(44100.0f);
    OscOptions options;
    options.block_size = 256;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    const float root = Volts(0.5);
    osc->setValue(kRootPitch, root);
    osc->open();
    osc->process(512);
    osc->setChoice(kPitchMode, 1);
    osc->process(512);
    osc->setChoice(kPitchMode, 2);
    osc->process(512);
    osc->setChoice(kPitchMode, 7);
    osc->process(512);
    osc->setValue(kRootPitch, Volts(2.0));
    osc->process(512);
    const double ratio = 10.0 * static_cast<double>(Volts(1.0));  // "Tuning 1" at its default 1.0 V
    const double hz = static_cast<double>(root) * formulas.hz_scale();
    const double increments[5] = {formulas.IncrementNearest(root), static_cast<double>(root) * formulas.khz_scale(),
                                  hz, hz, hz};
    EXPECT_TRUE(MatchesPhases(osc->output(kWaveOut), AccumulatedPhases(0.0, 2560, [&](size_t k) {
                                  return increments[k / 512] * ratio;
                              }), 5e-7));
    EXPECT_TRUE(osc->bufferViolations().empty());
}
