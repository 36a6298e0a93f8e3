// The four waves as the rendering routines produce them: phase advance and
// offsets, levels and skipped waves, pulse and noise, and every routine
// against the per-sample reference.
#include <cmath>
#include <set>

#include "osc_fixture.h"
#include "reference_oscillator.h"

using namespace osc_test;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace wave_rendering_test {
namespace {
const double kIncrement440 = PitchFormulas(44100.0f).IncrementNearest(0.5f);  // cycles per sample
constexpr double kTuningOne = 10.0 * static_cast<double>(0.1f);                // "Tuning" 1.0 V as a ratio

std::unique_ptr<host::Instance> RampOscillator(int32_t block_size) {
    OscOptions options;
    options.block_size = block_size;
    options.tables = RampProbe().set();
    return MakeOscillator(OscLibrary(), options);
}
}  // namespace

// 5 V in "Oct" mode is 440 Hz: after 441 samples the phase is 0.4. A static
// Phase/PW of 5 V shifts the wave by half a cycle for the block and is taken
// out of the stored phase again.
TEST(WaveRendering, PhaseAdvanceAndStaticPhaseOffset) {
    for (double offset_volts : {0.0, 5.0, -2.5}) {
        SCOPED_TRACE(offset_volts);
        auto osc = RampOscillator(441);
        osc->setValue(PhasePw(1), Volts(offset_volts));
        osc->open();
        osc->process(441);
        const double offset = static_cast<double>(Volts(offset_volts));
        EXPECT_TRUE(MatchesPhases(osc->output(kWaveOut), AccumulatedPhases(offset, 441, [](size_t) {
                                      return kIncrement440 * kTuningOne;
                                  })));
        osc->setValue(PhasePw(1), 0.0f);
        osc->process(441);
        EXPECT_NEAR(osc->output(kWaveOut).at(441), 0.4, 1e-6) << "the stored phase carries no offset";
        EXPECT_TRUE(osc->bufferViolations().empty());
    }
}

// A negative read position wraps to the table's end: -0.5 units reads halfway
// between entries 2047 and 2048.
TEST(WaveRendering, NegativePositionsWrap) {
    auto osc = RampOscillator(64);
    osc->setValue(PhasePw(1), -0.5f / 2048.0f);
    osc->open();
    osc->process(64);
    EXPECT_EQ(osc->output(kWaveOut).at(0), 2047.5f / 2048.0f);
}

// Read positions grow within a block and may pass 2^31 table units (a root
// near +26 V at 44.1 kHz in blocks of 64 does, and so do large offsets):
// they wrap like any other, in the two-sample reads and in the single read
// of an odd block's last sample alike.
TEST(WaveRendering, PositionsBeyondTwoToThe31UnitsWrap) {
    // An offset of 8388607.5 cycles is 2^34 - 1024 table units: entry 1024,
    // the ramp's middle; minus that, the same entry from below.
    for (float offset : {8388607.5f, -8388607.5f}) {
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(testing::Message() << offset << (streaming ? " streaming" : " static"));
            auto osc = RampOscillator(3);  // a pair and a single read per block
            osc->setValue(Tuning(1), 0.0f);  // the position stays where the offset puts it
            if (streaming)
                osc->setSignal(PhasePw(1), [offset](int64_t) { return offset; });
            else
                osc->setValue(PhasePw(1), offset);
            osc->open();
            osc->process(6);
            for (float sample : osc->output(kWaveOut)) EXPECT_EQ(sample, 0.5f);
        }
    }
    // 27 V: 41848 cycles, 8.6e7 table units per sample, past 2^31 units
    // from the 26th sample of each block on. Per block and per sample pitch.
    const PitchFormulas formulas(44100.0f);
    for (bool per_sample : {false, true}) {
        SCOPED_TRACE(per_sample ? "per-sample pitch" : "per-block pitch");
        auto osc = RampOscillator(63);
        if (per_sample)
            osc->setSignal(kRootPitch, [](int64_t) { return 2.7f; });
        else
            osc->setValue(kRootPitch, 2.7f);
        osc->open();
        osc->process(189);
        const float root_units = static_cast<float>(formulas.IncrementFloor(2.7f) * 20480.0);  // g = 10 x 2048
        const double cycles = per_sample ? static_cast<double>(root_units) * 0.1f / 2048.0
                                         : formulas.IncrementNearest(2.7f) * kTuningOne;
        EXPECT_TRUE(MatchesPhases(osc->output(kWaveOut), AccumulatedPhases(0.0, 189, [&](size_t) { return cycles; })));
    }
}

// Level 1 at 0 V still renders wave 1 (zeros) and its phase runs on; waves 2
// to 4 at a static 0 V are skipped and keep their phase.
TEST(WaveRendering, LevelZeroSilencesWaveOneButSkipsTheOthers) {
    auto osc = RampOscillator(441);
    osc->setChoice(kActiveWaves, 2);
    osc->setValue(Level(1), 0.0f);
    osc->open();
    osc->process(441);
    for (float sample : osc->output(kWaveOut)) ASSERT_EQ(sample, 0.0f);
    osc->setValue(Level(1), 1.0f);
    osc->process(441);
    EXPECT_NEAR(osc->output(kWaveOut).at(441), 0.4, 1e-6) << "wave 1 advanced while silent";

    osc->setValue(Level(1), 0.0f);
    osc->setValue(Level(2), 1.0f);
    osc->process(441);
    EXPECT_NEAR(osc->output(kWaveOut).at(882), 0.0, 1e-6) << "wave 2 starts from the phase it kept";
    EXPECT_NEAR(osc->output(kWaveOut).at(883), 2.0 * kIncrement440 * kTuningOne, 1e-6);
}

// A wave skipped by "Remove Root>Limit? Wave2+" or beyond "# Active Waves"
// renders nothing and continues from the phase it had when it comes back.
TEST(WaveRendering, WavesSkippedByTheLimitOrTheWaveCountKeepTheirPhase) {
    auto osc = RampOscillator(100);
    osc->setChoice(kActiveWaves, 2);
    osc->setValue(Level(1), 0.0f);  // wave 1 writes zeros: the output is wave 2's phase
    osc->setValue(Level(2), 1.0f);
    osc->setChoice(kRemoveRoot, 1);
    osc->open();
    osc->process(100);                        // 880 Hz under the 20000 Hz limit
    osc->setValue(kFreqLimit, 50.0f);         // 500 Hz: wave 2 removed
    osc->process(100);
    osc->setValue(kFreqLimit, 2000.0f);
    osc->process(100);
    osc->setChoice(kActiveWaves, 1);
    osc->process(100);
    osc->setChoice(kActiveWaves, 2);
    osc->process(100);
    const std::vector<float>& out = osc->output(kWaveOut);
    const std::vector<double> phases =
        AccumulatedPhases(0.0, 300, [](size_t) { return 2.0 * kIncrement440 * kTuningOne; });
    for (size_t silent : {1u, 3u})
        for (float sample : Slice(out, silent * 100, 100)) ASSERT_EQ(sample, 0.0f) << "block " << silent;
    for (size_t rendered : {0u, 1u, 2u}) {
        SCOPED_TRACE(rendered);
        EXPECT_TRUE(MatchesPhases(Slice(out, rendered * 200, 100),
                                  std::vector<double>(phases.begin() + 100 * rendered, phases.begin() + 100 * (rendered + 1))));
    }
}

// A pulse is the difference of two reads Phase/PW apart: silent at 0 V, at
// 5 V Read(x + 1024) - Read(x) of the provider's pulse table.
TEST(WaveRendering, PulseIsTheDifferenceOfTwoReads) {
    const host::WavetableProvider& provider = host::WavetableProvider::Shared();
    for (int waveform : {11, 15, 16, 20}) {
        SCOPED_TRACE(waveform);
        auto silent = MakeOscillator(OscLibrary());
        silent->setChoice(Waveform(1), waveform);
        silent->open();
        silent->process(512);
        for (float sample : silent->output(kWaveOut)) ASSERT_EQ(sample, 0.0f);

        auto pulse = MakeOscillator(OscLibrary());
        pulse->setChoice(Waveform(1), waveform);
        pulse->setValue(PhasePw(1), Volts(5.0));
        pulse->open();
        pulse->process(512);
        const float* table = provider.table(waveform, 45);  // 440 Hz under the default 20000 Hz limit
        const auto& out = pulse->output(kWaveOut);
        for (size_t k = 0; k < 512; ++k) {
            const double x = 2048.0 * static_cast<double>(k) * kIncrement440 * kTuningOne;
            ASSERT_NEAR(out[k], ReadTable(table, x + 1024.0) - ReadTable(table, x), 2e-6) << k;
        }
    }
}

// Noise: w = seed xor v, v = v + w per sample, v as signed times 2^-32 times
// the level; v carries over from block to block, w restarts from the seed.
// The seed is the instance's own; the test finds it from the first sample.
TEST(WaveRendering, NoiseFollowsItsGeneratorFromTheInstanceSeed) {
    auto generate = [](uint32_t seed, int blocks, int block_size) {
        std::vector<float> out;
        uint32_t v = 0;
        for (int b = 0; b < blocks; ++b) {
            uint32_t w = seed;
            for (int k = 0; k < block_size; ++k) {
                w ^= v;
                v += w;
                out.push_back(static_cast<float>(static_cast<int32_t>(v) * std::ldexp(1.0, -32)));
            }
        }
        return out;
    };
    std::set<uint32_t> seeds;
    for (int instance = 0; instance < 3; ++instance) {
        auto osc = MakeOscillator(OscLibrary());
        osc->setChoice(Waveform(1), 255);
        osc->open();
        osc->process(3 * 64);
        const std::vector<float>& out = osc->output(kWaveOut);
        ASSERT_NE(out.at(0), 0.0f);
        // The first sample is the seed as signed, times 2^-32, to float precision.
        const auto estimate = static_cast<int64_t>(std::ldexp(static_cast<double>(out[0]), 32));
        std::vector<uint32_t> matches;
        for (int64_t candidate = estimate - 300; candidate <= estimate + 300; ++candidate)
            if (generate(static_cast<uint32_t>(candidate), 3, 64) == out) matches.push_back(static_cast<uint32_t>(candidate));
        ASSERT_EQ(matches.size(), 1u) << "one seed explains all three blocks";
        EXPECT_NE(matches[0], 0u);
        seeds.insert(matches[0]);
        for (float sample : out) ASSERT_TRUE(sample >= -0.5f && sample < 0.5f);
    }
    EXPECT_EQ(seeds.size(), 3u) << "every instance has its own seed";

    // The level scales each sample; the phase of wave 1 does not move.
    auto osc = RampOscillator(64);
    osc->setChoice(Waveform(1), 255);
    osc->setSignal(Level(1), [](int64_t clock) { return clock < 32 ? 0.5f : 0.0f; });
    osc->open();
    osc->process(64);
    const auto& noise = osc->output(kWaveOut);
    for (size_t k = 32; k < 64; ++k) ASSERT_EQ(noise[k], 0.0f);
    osc->setChoice(Waveform(1), 1);
    osc->setValue(Level(1), 1.0f);
    osc->process(64);
    EXPECT_NEAR(osc->output(kWaveOut).at(64), 0.0, 1e-7) << "noise leaves the phase where it was";
}

// Every rendering routine against the per-sample reference, on the
// provider's tables: all wave cases, static and streaming inputs, the three
// pitch modes, the limit systems, awkward block sizes.
TEST(WaveRendering, RoutinesMatchTheReference) {
    auto vibrato = [](float centre, float depth, double period) {
        return [=](int64_t clock) {
            return centre + depth * static_cast<float>(std::sin(6.283185307179586 * clock / period));
        };
    };
    struct Row {
        const char* what;
        ReferenceSetup setup;
    };
    std::vector<Row> rows;
    {
        ReferenceSetup s;  // four static waves, every case once
        s.active_waves = 4;
        s.waveform[0] = 1, s.waveform[1] = 5, s.waveform[2] = 6, s.waveform[3] = 11;
        s.level[1].value = 0.5f, s.level[2].value = 0.25f, s.level[3].value = 0.3f;
        s.tuning[3].value = 0.15f;
        s.phase_pw[0].value = 0.3f, s.phase_pw[3].value = 0.3f;
        s.phase_pw[2].stream = vibrato(0.1f, 0.2f, 300.0);
        rows.push_back({"block accurate, static pitch", s});
        s.root.stream = [](int64_t clock) { return 0.45f + 0.0001f * static_cast<float>(clock % 1000); };
        s.block_size = 17;
        rows.push_back({"block accurate, streaming root read per block", s});
        s.routine = ReferenceSetup::kRealtimePhase;
        s.block_size = 64;
        rows.push_back({"realtime with per-sample phase", s});
    }
    {
        ReferenceSetup s;
        s.routine = ReferenceSetup::kRealtime;
        s.active_waves = 3;
        s.waveform[0] = 3, s.waveform[1] = 7, s.waveform[2] = 14;
        s.root.stream = vibrato(0.52f, 0.03f, 500.0);
        s.tuning[1].stream = vibrato(0.2f, 0.01f, 97.0);
        s.level[0].stream = vibrato(0.6f, 0.3f, 211.0);
        s.level[1].value = 0.5f, s.level[2].value = 0.5f;
        s.phase_pw[2].stream = vibrato(0.25f, 0.2f, 150.0);
        rows.push_back({"realtime: phase read per block, pulse per sample", s});
        s.pitch_mode = 1;
        s.root.stream = vibrato(0.03f, 0.005f, 400.0);
        s.block_size = 100;
        rows.push_back({"realtime in Khz mode", s});
    }
    {
        ReferenceSetup s;
        s.pitch_mode = 2;
        s.limit_system = 2;
        s.active_waves = 4;
        s.root.value = 30.0f;  // 300 Hz
        s.pitch_ref.stream = vibrato(0.7f, 0.6f, 900.0);
        s.limit_hz = 3000.0f;
        s.remove_root = 1;
        for (int i = 0; i < 4; ++i) s.waveform[i] = 1 + 2 * i, s.level[i].value = 0.25f;
        s.tuning[3].value = 2.0f;  // far above the limit: removed
        rows.push_back({"block accurate in Hz mode, system B, Remove Root", s});
        s.limit_system = 0;
        s.harmonic_count[0] = 3, s.harmonic_count[1] = 200;
        rows.push_back({"system OFF: the Harmonics pins alone", s});
    }
    const host::WavetableProvider& provider = host::WavetableProvider::Shared();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OscOptions options;
        options.block_size = row.setup.block_size;
        auto osc = MakeOscillator(OscLibrary(), options);
        ApplySetup(row.setup, *osc);
        osc->open();
        osc->process(2048);
        const std::vector<float> expected = ReferenceOutput(row.setup, provider, 2048);
        const std::vector<float>& out = osc->output(kWaveOut);
        ASSERT_EQ(out.size(), expected.size());
        double largest = 0.0;
        for (float sample : expected) largest = std::max(largest, std::fabs(static_cast<double>(sample)));
        EXPECT_GT(largest, 0.1) << "the case renders something";
        for (size_t k = 0; k < out.size(); ++k) ASSERT_NEAR(out[k], expected[k], 2e-6) << "sample " << k;
        EXPECT_TRUE(osc->bufferViolations().empty());
    }
}

// Per-sample pitch without a counted streaming Phase/PW: a plain wave reads
// its Phase/PW at the block's first sample even when that pin streams. Here
// wave 2 is switched on by its level after the routine was chosen, which
// does not choose again.
TEST(WaveRendering, RealtimeReadsAStreamingPhaseOncePerBlock) {
    auto offset = [](int64_t clock) { return 0.001f * static_cast<float>(clock % 50); };
    auto osc = RampOscillator(64);
    osc->setChoice(kActiveWaves, 2);
    osc->setSignal(kRootPitch, [](int64_t) { return 0.5f; });
    osc->setValue(Level(1), 0.0f);  // wave 1 writes zeros
    osc->setSignal(PhasePw(2), offset);
    osc->open();
    osc->process(64);
    osc->setValue(Level(2), 1.0f);
    osc->process(256);
    const float root_units = static_cast<float>(PitchFormulas(44100.0f).IncrementFloor(0.5f) * 20480.0);
    const double cycles = static_cast<double>(root_units) * 0.2f / 2048.0;  // "Tuning 2" at 2.0 V
    std::vector<double> phases = AccumulatedPhases(0.0, 256, [&](size_t) { return cycles; });
    for (size_t k = 0; k < phases.size(); ++k) phases[k] += offset(64 + static_cast<int64_t>(k / 64 * 64));
    EXPECT_TRUE(MatchesPhases(Slice(osc->output(kWaveOut), 64, 256), phases));
    EXPECT_TRUE(osc->bufferViolations().empty());
}

}  // namespace wave_rendering_test
