// Hard sync: blocks cut at rising "Sync" edges into stretches that the
// rendering routine renders one by one, every phase set to the edge phase.
// On ramp tables each output sample is the wave's phase.
#include <cmath>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

const PitchFormulas kPitch(44100.0f);
constexpr double kTuningOne = 10.0 * static_cast<double>(0.1f);  // "Tuning 1" at 1.0 V

std::unique_ptr<host::Instance> SyncedRamp(int32_t block_size, int32_t sync_accuracy, host::Signal sync) {
    OscOptions options;
    options.block_size = block_size;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setChoice(kSyncAccuracy, sync_accuracy);
    osc->setSignal(kSync, std::move(sync));
    return osc;
}

}  // namespace

// "Low": after a block ending at -1, the block -1, -1, 1, 1, -1, 1 renders
// [0, 2), [2, 5) and [5, 6), each from phase 0 after an edge. A streaming root
// with per-block pitch shows where each stretch starts: its increment comes
// from the root at the stretch's first sample.
TEST(Sync, SimpleSyncCutsTheBlockAtRisingEdges) {
    const float pattern[6] = {-1, -1, 1, 1, -1, 1};
    auto osc = SyncedRamp(6, 0, [&](int64_t clock) { return clock < 6 ? -1.0f : pattern[clock - 6]; });
    auto root = [](int64_t clock) { return 0.5f + 0.01f * static_cast<float>(clock); };
    osc->setSignal(kRootPitch, root);
    osc->setChoice(kModAccuracy, 0);  // the stretches render with per-block pitch
    osc->open();
    osc->process(12);
    const auto& out = osc->output(kWaveOut);
    auto cycles = [&](int64_t clock) { return kPitch.IncrementNearest(root(clock)) * kTuningOne; };

    const double before = 6 * cycles(0);  // the first block: no edge, one stretch
    std::vector<double> expected = {before, before + cycles(6), 0.0, cycles(8), 2 * cycles(8), 0.0};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(CircularDistance(out[6 + k], expected[k]), 0.0, 1e-7) << k;
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// "High", "Oct": at an edge from -0.25 to 0.75 every phase is 0.75 of the
// root's increment at that sample (nearest rounding); "Khz" and "Hz" use the
// linear scale. Neither tuning nor the factor 10 enters the edge phase.
TEST(Sync, ExactSyncStartsAtTheSubSamplePhase) {
    struct Case {
        int32_t pitch_mode;
        float root;
        double root_cycles;
    } cases[] = {{0, 0.5f, kPitch.IncrementNearest(0.5f)},
                 {0, 0.5f + 3.0f / 2048.0f, kPitch.IncrementNearest(0.5f + 3.0f / 2048.0f)},
                 {1, 0.3f, 0.3 * kPitch.khz_scale()},
                 {2, 50.0f, 50.0 * kPitch.hz_scale()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch_mode);
        auto osc = SyncedRamp(64, 1, [](int64_t clock) { return clock == 20 ? -0.25f : clock == 21 ? 0.75f : -1.0f; });
        osc->setChoice(kPitchMode, c.pitch_mode);
        osc->setValue(kRootPitch, c.root);
        osc->setValue(Tuning(1), Volts(3.0));
        osc->open();
        osc->process(64);
        const auto& out = osc->output(kWaveOut);
        const double edge = c.root_cycles * 0.75 / (0.75 + 0.25);
        const double per_sample = c.root_cycles * 10.0 * static_cast<double>(Volts(3.0));
        EXPECT_NEAR(CircularDistance(out[21], edge), 0.0, 1e-7);
        EXPECT_NEAR(CircularDistance(out[22], edge + per_sample), 0.0, 1e-7);
        EXPECT_NEAR(CircularDistance(out[20], 20 * per_sample), 0.0, 1e-6) << "before the edge";
    }
}

// The stretches are rendered by the routine the module would use without
// sync: with "High" accuracy and a streaming root, per-sample pitch.
TEST(Sync, StretchesUseTheRenderingRoutineOfTheSettings) {
    auto root = [](int64_t clock) { return 0.5f + 0.002f * static_cast<float>(clock); };
    auto osc = SyncedRamp(64, 1, [](int64_t clock) { return clock == 30 ? 1.0f : -1.0f; });
    osc->setSignal(kRootPitch, root);
    osc->open();
    osc->process(64);
    const auto& out = osc->output(kWaveOut);
    const double edge = kPitch.IncrementNearest(root(30)) * 1.0 / 2.0;
    std::vector<double> phases = AccumulatedPhases(edge, 34, [&](size_t k) {
        const float units = static_cast<float>(kPitch.IncrementFloor(root(30 + static_cast<int64_t>(k))) * 20480.0);
        return static_cast<double>(units) * 0.1f / 2048.0;
    });
    EXPECT_TRUE(MatchesPhases(Slice(out, 30, 34), phases));
}

// A static "Sync" change resets the phases on a rise through 0 only.
TEST(Sync, StaticSyncChangesResetOnRisingValues) {
    OscOptions options;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->open();
    osc->process(100);
    osc->setValue(kSync, Volts(1.0));  // 0 V to 1 V: reset
    osc->process(100);
    osc->setValue(kSync, Volts(2.0));  // 1 V to 2 V: no reset
    osc->process(100);
    osc->setValue(kSync, Volts(-1.0));
    osc->process(50);
    osc->setValue(kSync, Volts(0.5));  // up through 0 again: reset
    osc->process(50);
    const auto& out = osc->output(kWaveOut);
    const double cycles = kPitch.IncrementNearest(0.5f) * kTuningOne;
    EXPECT_NEAR(CircularDistance(out[99], 99 * cycles), 0.0, 1e-6);
    EXPECT_NEAR(out[100], 0.0, 1e-7);
    EXPECT_NEAR(CircularDistance(out[200], 100 * cycles), 0.0, 1e-6);
    EXPECT_NEAR(CircularDistance(out[349], 249 * cycles), 0.0, 1e-6);
    EXPECT_NEAR(out[350], 0.0, 1e-7);
}

// The last "Sync" sample of a block is the previous value for the next one:
// an edge from -0.25 at the end of one block to 0.75 at the start of the next
// takes its sub-sample phase from both, and a signal that stays high across
// block boundaries makes no further edge.
TEST(Sync, PreviousSyncValueCarriesAcrossBlocks) {
    auto sync = [](int64_t clock) { return clock < 63 ? -1.0f : clock == 63 ? -0.25f : clock == 64 ? 0.75f : 1.0f; };
    auto osc = SyncedRamp(64, 1, sync);
    osc->open();
    osc->process(256);
    const auto& out = osc->output(kWaveOut);
    const double root = kPitch.IncrementNearest(0.5f);
    const double cycles = root * kTuningOne;
    EXPECT_TRUE(MatchesPhases(Slice(out, 0, 64), AccumulatedPhases(0.0, 64, [&](size_t) { return cycles; }), 1e-6));
    const double edge = root * 0.75 / (0.75 + 0.25);
    EXPECT_TRUE(MatchesPhases(Slice(out, 64, 192), AccumulatedPhases(edge, 192, [&](size_t) { return cycles; }), 1e-6));
    EXPECT_TRUE(osc->bufferViolations().empty());
}
