// HOLD and Active off: the output freezes or falls silent, the module asks
// to sleep after one block size of samples, and rendering resumes from the
// frozen state.
#include "osc_fixture.h"

using namespace osc_test;

namespace {

const double kCycles = PitchFormulas(44100.0f).IncrementNearest(0.5f) * 10.0 * static_cast<double>(0.1f);

std::unique_ptr<host::Instance> RampOscillator(bool honour_sleep) {
    OscOptions options;
    options.tables = RampProbe().set();
    options.honour_sleep = honour_sleep;
    return MakeOscillator(OscLibrary(), options);
}

std::vector<int64_t> SleepClocks(const host::Instance& osc) {
    std::vector<int64_t> clocks;
    for (const host::HostCallRecord& call : osc.callsOf(HOST_SLEEP)) {
        EXPECT_TRUE(call.during_processing);
        clocks.push_back(call.clock);
    }
    return clocks;
}

}  // namespace

// Whole blocks: a sleep request in every block from the first on, and zeros
// in every call, also after the countdown ran out (a host that kept calling
// finds the silence it was told of).
TEST(HoldAndSilence, SilenceAsksToSleepAfterOneBlockSizeAndKeepsItsOutputSilent) {
    auto osc = RampOscillator(false);
    osc->open();
    osc->process(64);
    osc->clearCalls();
    osc->setChoice(kActive, 0);
    osc->process(128);
    float* buffer = osc->buffer(kWaveOut);
    for (int k = 0; k < 64; ++k) buffer[k] = 3.0f;  // a host that kept calling still finds silence
    osc->process(128);
    EXPECT_EQ(SleepClocks(*osc), (std::vector<int64_t>{64, 128, 192, 256}));
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_ONE_OFF);
    EXPECT_EQ(osc->statusReports()[0].from_clock, 64);
    const auto& out = osc->output(kWaveOut);
    for (size_t k = 64; k < 320; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// HOLD repeats the sample before the call: at offset 0 the previous block's
// last sample, at offset 10 the sample at 9. After a block shorter than the
// block size it is still the last sample written, not a stale one from the
// buffer's end.
TEST(HoldAndSilence, HoldRepeatsTheLastSample) {
    {
        auto osc = RampOscillator(false);
        osc->open();
        osc->process(100);  // blocks of 64 and 36 samples
        osc->setChoice(kHold, 1);
        osc->process(128);
        const auto& out = osc->output(kWaveOut);
        for (size_t k = 100; k < 228; ++k) ASSERT_EQ(out[k], out[99]) << k;
        EXPECT_NE(out[99], out[63]);
    }
    for (int64_t hold_at : {128, 138}) {
        SCOPED_TRACE(hold_at);
        auto osc = RampOscillator(false);
        osc->open();
        osc->setChoiceAt(hold_at, kHold, 1);  // cuts the host's block there
        osc->process(256);
        const auto& out = osc->output(kWaveOut);
        const float held = out[static_cast<size_t>(hold_at - 1)];
        EXPECT_NE(held, 0.0f);
        for (size_t k = static_cast<size_t>(hold_at); k < 256; ++k) ASSERT_EQ(out[k], held) << k;
        EXPECT_EQ(osc->lastStatus(kWaveOut), PIN_ONE_OFF);
        EXPECT_FALSE(SleepClocks(*osc).empty());
        EXPECT_TRUE(osc->bufferViolations().empty());
    }
}

// While HOLD is on nothing renders: the phase resumes where it froze. Active
// off sets every phase to 0, so the wave restarts from 0 when it comes back.
TEST(HoldAndSilence, HoldFreezesThePhaseActiveOffResetsIt) {
    auto osc = RampOscillator(true);
    osc->open();
    osc->process(100);
    osc->setChoice(kHold, 1);
    osc->process(300);
    EXPECT_GT(osc->skippedSamples(), 0) << "the host let the held module sleep";
    osc->setChoice(kHold, 0);
    osc->process(100);
    const auto& out = osc->output(kWaveOut);
    EXPECT_NEAR(CircularDistance(out[400], 100 * kCycles), 0.0, 1e-6);
    EXPECT_EQ(osc->lastStatus(kWaveOut), PIN_STREAMING);

    osc->setChoice(kActive, 0);
    osc->process(200);
    osc->setChoice(kActive, 1);
    osc->process(64);
    EXPECT_EQ(out[699], 0.0f);
    EXPECT_EQ(out[700], 0.0f);
    EXPECT_NEAR(CircularDistance(out[701], kCycles), 0.0, 1e-7);
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// "Active" switched on while HOLD is on: the output stays frozen, so it is
// reported settled and the held routine may sleep; HOLD off then renders.
TEST(HoldAndSilence, ActiveOnDuringHoldStaysSettled) {
    auto osc = RampOscillator(true);
    osc->open();
    osc->process(64);
    osc->setChoice(kActive, 0);
    osc->process(64);
    osc->setChoice(kHold, 1);
    osc->process(64);
    osc->clearCalls();
    osc->setChoice(kActive, 1);
    osc->process(256);
    ASSERT_EQ(osc->statusReports().size(), 1u);
    EXPECT_EQ(osc->statusReports()[0].status, PIN_ONE_OFF);
    const auto& out = osc->output(kWaveOut);
    for (size_t k = 64; k < 448; ++k) ASSERT_EQ(out[k], 0.0f) << k;
    osc->setChoice(kHold, 0);
    osc->process(64);
    EXPECT_EQ(osc->lastStatus(kWaveOut), PIN_STREAMING);
    EXPECT_NEAR(CircularDistance(out[449], kCycles), 0.0, 1e-7) << "rendering from phase 0";
    EXPECT_TRUE(osc->bufferViolations().empty());
}
