// The analogue drift: when targets are drawn, how the factor glides to them,
// and what depth, Active and sync do to it. Each test loads its own copy of
// the library so that the random sequence starts from its load-time seed.
// On ramp tables the phase advance over a block shows the factor D.
#include <cmath>

#include "osc_fixture.h"

using namespace osc_test;

namespace {

// "Tuning 1" at 10 V: ratio 10, so the wave moves 10 root increments per sample.
std::unique_ptr<host::Instance> DriftingRamp(const host::ModuleLibrary& library, float rate, int32_t block,
                                             int32_t rate_entry) {
    OscOptions options;
    options.sample_rate = rate;
    options.block_size = block;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(library, options);
    osc->setValue(kDriftDepth, Volts(10.0));
    osc->setChoice(kDriftRate, rate_entry);
    osc->setValue(Tuning(1), Volts(10.0));
    return osc;
}

// The factor over samples [first, last) from the phases read there.
double FactorOver(const std::vector<float>& out, size_t first, size_t last, double nominal_cycles) {
    const double span = static_cast<double>(last - first) * nominal_cycles;
    const double delta = static_cast<double>(out.at(last)) - out.at(first);
    return (delta + std::round(span - delta)) / span;
}

std::vector<double> BlockFactors(const std::vector<float>& out, size_t block, size_t blocks, double nominal) {
    std::vector<double> factors;
    for (size_t b = 0; b < blocks; ++b) factors.push_back(FactorOver(out, b * block, (b + 1) * block, nominal));
    return factors;
}

double Nominal(float rate) { return PitchFormulas(rate).IncrementNearest(0.5f) * 10.0; }

}  // namespace

// Rate "1/100" at 44100 Hz in blocks of 64: 441 samples between targets, six
// blocks per glide. The first block draws, then every seventh; the factor
// reaches each target after six blocks and rests on it for one.
TEST(Drift, TargetsAndGlideAtTheChosenRate) {
    FreshLibrary library;
    auto osc = DriftingRamp(*library, 44100.0f, 64, 0);
    osc->open();
    osc->process(64 * 29 + 1);
    const std::vector<double> measured = BlockFactors(osc->output(kWaveOut), 64, 29, Nominal(44100.0f));

    DriftSequence random;
    DriftModel model(random, 441, 64);
    for (size_t b = 0; b < measured.size(); ++b)
        EXPECT_NEAR(measured[b], model.Call(64, 1.0f), 2e-8) << "block " << b;
    for (size_t draw : {0u, 7u, 14u, 21u}) {
        SCOPED_TRACE(draw);
        const double start = draw == 0 ? 1.0 : measured[draw - 1];
        const double target = measured[draw + 5];
        // Six float steps may stop an ulp or two short; the seventh block then
        // rests exactly on the target.
        EXPECT_NEAR(measured[draw + 6], target, 3e-7) << "rests for one block";
        EXPECT_NEAR(measured[draw] - start, (target - start) / 6.0, 1e-7) << "one sixth per block";
        EXPECT_NEAR(measured[draw + 2] - start, 3.0 * (measured[draw] - start), 2e-7);
        EXPECT_GT(std::fabs(target - start), 1e-4);
    }
}

// With blocks longer than the period the period becomes one block: a new
// target every block, reached within it; with depth 10 V every factor lies
// within 1.5 % of 1.
TEST(Drift, ShortPeriodsBecomeOneBlockAndStayWithinDepth) {
    FreshLibrary library;
    auto osc = DriftingRamp(*library, 44100.0f, 1024, 0);
    osc->setValue(Tuning(1), Volts(1.0));  // ten cycles a block: 1.5 % of it stays below half a cycle
    osc->open();
    osc->process(1024 * 300 + 1);
    const std::vector<double> measured =
        BlockFactors(osc->output(kWaveOut), 1024, 300, Nominal(44100.0f) * static_cast<double>(Volts(1.0)));
    DriftSequence random;
    for (size_t b = 0; b < measured.size(); ++b) {
        const double target = static_cast<float>(random.Next() * 1.0 + 1.0);
        ASSERT_NEAR(measured[b], target, 3e-8) << "block " << b;
        ASSERT_TRUE(measured[b] >= 0.985 && measured[b] < 1.015);
    }
}

// Rate "40" at 48000 Hz: 1920000 samples between targets, 1875 blocks of 1024
// to glide.
TEST(Drift, LongPeriodGlidesOverManyBlocks) {
    FreshLibrary library;
    auto osc = DriftingRamp(*library, 48000.0f, 1024, 14);
    osc->open();
    osc->process(1024 * 200 + 1);
    const std::vector<double> measured = BlockFactors(osc->output(kWaveOut), 1024, 200, Nominal(48000.0f));
    DriftSequence random;
    DriftModel model(random, 1920000, 1024);
    for (size_t b = 0; b < measured.size(); ++b) ASSERT_NEAR(measured[b], model.Call(1024, 1.0f), 2e-9) << b;
    DriftSequence again;
    const double step = std::fabs(static_cast<float>(again.Next() + 1.0) - 1.0f) / 1875.0;
    EXPECT_NEAR(std::fabs(measured[199] - 1.0), 200 * step, 2e-5);  // 200 float additions near 1.0
}

// Depth 0 V: the factor is 1.0 from the next block; back at 10 V it glides
// from 1.0 towards the old target. Active off and on: the first block after
// draws a new target.
TEST(Drift, DepthZeroAndActiveRestart) {
    FreshLibrary library;
    auto osc = DriftingRamp(*library, 44100.0f, 64, 4);  // "1/5": 8820 samples, 137 blocks per glide
    osc->open();
    osc->process(64 * 10);
    osc->setValue(kDriftDepth, 0.0f);
    osc->process(64 * 3);
    osc->setValue(kDriftDepth, Volts(10.0));
    osc->process(64 * 5);
    osc->setChoice(kActive, 0);
    osc->process(64 * 4);
    osc->setChoice(kActive, 1);
    osc->process(64 * 6 + 1);
    const std::vector<float>& out = osc->output(kWaveOut);
    const std::vector<double> measured = BlockFactors(out, 64, 28, Nominal(44100.0f));

    DriftSequence random;
    DriftModel model(random, 8820, 64);
    std::vector<double> expected;
    for (int b = 0; b < 10; ++b) expected.push_back(model.Call(64, 1.0f));
    model.DepthToZero();
    for (int b = 0; b < 3; ++b) expected.push_back(1.0);
    for (int b = 0; b < 5; ++b) expected.push_back(model.Call(64, 1.0f));
    for (int b = 0; b < 4; ++b) expected.push_back(0.0);  // silent
    model.DrawOnNextCall();
    for (int b = 0; b < 6; ++b) expected.push_back(model.Call(64, 1.0f));
    for (size_t b = 0; b < measured.size(); ++b) {
        if (b >= 17 && b < 22) continue;  // Active off from block 18: zeros, phases reset
        EXPECT_NEAR(measured[b], expected[b], 2e-8) << "block " << b;
    }
    EXPECT_NEAR(measured[10], 1.0, 2e-8);
    EXPECT_GT(std::fabs(measured[13] - 1.0), 0.0) << "gliding again";
    EXPECT_LT(std::fabs(measured[13] - 1.0), std::fabs(measured[9] - 1.0)) << "from 1.0, not from where it was";
}

// Under sync each stretch is a rendering call: the factor moves once per
// stretch. An edge on a block's first sample renders no empty stretch.
TEST(Drift, MovesOncePerSyncStretch) {
    FreshLibrary library;
    auto osc = DriftingRamp(*library, 44100.0f, 64, 4);
    osc->setChoice(kSyncAccuracy, 0);
    osc->setSignal(kSync, [](int64_t clock) { return clock % 64 == 0 || clock % 64 == 40 ? 1.0f : -1.0f; });
    osc->open();
    osc->process(64 * 8);
    const std::vector<float>& out = osc->output(kWaveOut);
    DriftSequence random;
    DriftModel model(random, 8820, 64);
    const double nominal = Nominal(44100.0f);
    for (size_t block = 0; block < 8; ++block) {
        for (auto [start, length] : {std::pair<size_t, size_t>{0, 40}, {40, 24}}) {
            const double factor = model.Call(static_cast<int32_t>(length), 1.0f);
            const size_t first = block * 64 + start;
            // Each stretch starts at phase 0: its last sample is (length - 1) steps in.
            const double steps = static_cast<double>(length - 1) * nominal;
            const double measured = (out[first + length - 1] + std::round(steps - out[first + length - 1])) / steps;
            ASSERT_EQ(out[first], 0.0f);
            ASSERT_NEAR(measured, factor, 3e-8) << "block " << block << " stretch at " << start;
        }
    }
}

// The real-time routines fold the factor into g = D x 10 x 2048, rounded to a
// float after each multiplication; a streaming depth is read at the first
// sample of the block that draws the target.
TEST(Drift, RealtimeRoutinesScaleThePerSampleIncrements) {
    FreshLibrary library;
    auto depth = [](int64_t clock) { return 0.3f + 0.0001f * static_cast<float>(clock); };
    auto osc = DriftingRamp(*library, 44100.0f, 1024, 0);  // "1/100": the period becomes one block
    osc->setSignal(kDriftDepth, depth);
    osc->setSignal(kRootPitch, [](int64_t) { return 0.5f; });  // with "High" accuracy: per-sample pitch
    osc->open();
    osc->process(16 * 1024);

    DriftSequence random;
    DriftModel model(random, 1024, 1024);
    const double increment = PitchFormulas(44100.0f).IncrementFloor(0.5f);
    std::vector<double> cycles;
    for (int64_t block = 0; block < 16; ++block) {
        const float factor = model.Call(1024, depth(block * 1024));
        const auto times_ten = static_cast<float>(static_cast<double>(factor) * 10.0);
        const auto g = static_cast<float>(static_cast<double>(times_ten) * 2048.0);
        const auto units = static_cast<float>(increment * g);
        cycles.push_back(static_cast<double>(units) * Volts(10.0) / 2048.0);  // "Tuning 1" at 10 V
    }
    EXPECT_NE(cycles[0], cycles[1]);
    EXPECT_TRUE(MatchesPhases(osc->output(kWaveOut),
                              AccumulatedPhases(0.0, 16 * 1024, [&](size_t k) { return cycles[k / 1024]; })));
    EXPECT_TRUE(osc->bufferViolations().empty());
}

// Every entry of "Analogue Drift Rate(s)": the samples between targets are
// the rate times the entry's seconds, truncated. The block size sent at
// open is one less than the period, so each glide takes one call and the
// factor rests on its target until the next draw; single-sample calls then
// show the draw in the call that brings the count to the period, not one
// sample earlier or later.
TEST(Drift, EveryRateEntrysPeriodInSamples) {
    struct Row {
        float rate;
        int32_t entry;
        const char* text;
        uint32_t period;
    } const rows[] = {
        {999.5f, 0, "1/100", 9},     {999.5f, 1, "1/50", 19},    {999.5f, 2, "1/25", 39},   {999.5f, 3, "1/10", 99},
        {999.5f, 4, "1/5", 199},     {999.5f, 5, "1/3", 333},    {999.5f, 6, "1/2", 499},   {999.5f, 7, "1", 999},
        {999.5f, 8, "2", 1999},      {999.5f, 9, "3", 2998},     {999.5f, 10, "4", 3998},   {999.5f, 11, "6", 5997},
        {999.5f, 12, "10", 9995},    {999.5f, 13, "20", 19990},  {999.5f, 14, "40", 39980}, {44100.0f, 5, "1/3", 14700},
        {48000.0f, 0, "1/100", 480},
    };
    FreshLibrary library;
    DriftSequence random;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "\"" << row.text << "\" at " << row.rate << " Hz");
        const auto block = static_cast<int32_t>(row.period - 1);
        OscOptions options;
        options.sample_rate = row.rate;
        options.block_size = block;
        options.tables = RampProbe().set();
        auto osc = MakeOscillator(*library, options);
        osc->setValue(kDriftDepth, Volts(10.0));
        osc->setChoice(kDriftRate, row.entry);
        osc->setChoice(kPitchMode, 2);      // "Hz": 1 V is 1 Hz
        const float root = 0.02f * row.rate;  // a fifth of the rate: 0.2 cycles per sample
        osc->setValue(kRootPitch, root);
        osc->open();
        DriftModel model(random, row.period, block);
        const int32_t calls[] = {1, block - 2, 1, 1, 1, 1, 1};  // the fifth call brings the count to the period
        std::vector<float> factors;
        for (int32_t length : calls) {
            osc->runBlock(length);
            factors.push_back(model.Call(length, 1.0f));
        }
        const std::vector<float>& out = osc->output(kWaveOut);
        const double cycles = static_cast<double>(root) * PitchFormulas(row.rate).hz_scale() * 10.0 * 0.1f;
        for (size_t call = 2; call < 6; ++call) {
            const size_t at = row.period - 4 + call;  // the sample of this single-sample call
            const double factor = CircularDistance(out.at(at + 1), out.at(at)) / cycles;
            EXPECT_NEAR(factor, factors[call], 2e-6) << "call " << call;
        }
        EXPECT_NE(factors[3], factors[4]) << "a new target";
    }
}
