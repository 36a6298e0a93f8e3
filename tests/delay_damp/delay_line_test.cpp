// The delay line's output against the model written out from the
// description: every main routine, whole and interpolated reads, feedback
// and damping, and which routine the module chooses for each combination.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "delay_fixture.h"

namespace delay_test {
namespace {

// Matches the default block size in DelaySettings, which CallStart relies on when it places each
// call's first sample.
constexpr int32_t kBlock = 64;

host::Signal Constant(float value) {
    return [value](int64_t) { return value; };
}
// A sine of the given depth around `centre`, in pin units, computed in double and rounded to float
// at each clock.
host::Signal Wobble(double centre, double depth, double radians_per_sample) {
    return [=](int64_t clock) {
        return static_cast<float>(centre + depth * std::sin(radians_per_sample * static_cast<double>(clock)));
    };
}

// One combination of controls. A control that does not stream is set once to
// its signal's value at clock 0.
struct Scenario {
    const char* name;
    // Scenarios naming the same routine must reach the same process entry, and the different names
    // different entries.
    const char* routine;  // the routine the choice table gives for it
    int32_t mode;
    host::Signal delay;  // Delay_Time values ("Samples": 1.0 is 10 samples)
    bool delay_streams;
    host::Signal feedback;
    bool feedback_streams;
    host::Signal damping;
    bool damping_streams;
};

std::vector<Scenario> Scenarios() {
    const host::Signal no_feedback = Constant(0.0f);
    return {
        {"static dry", "StaticTimeDry", kStaticTime, Constant(WholeSamplesValue(37)), false, no_feedback, false,
         Constant(0.3f), false},
        {"static, fractional time truncated, feedback", "StaticTime", kStaticTime, Constant(3.76f), false,
         Constant(0.6f), false, Constant(0.3f), false},
        {"static, time read at each block's start", "StaticTime", kStaticTime, Wobble(9.0, 6.0, 0.011), true,
         Wobble(0.2, 0.5, 0.007), true, Wobble(0.5, 0.45, 0.02), true},
        {"static, streaming damping but no feedback", "StaticTimeDry", kStaticTime, Constant(WholeSamplesValue(20)),
         false, no_feedback, false, Wobble(0.5, 0.4, 0.03), true},
        {"static, feedback beyond +/-10 V", "StaticTime", kStaticTime, Constant(WholeSamplesValue(50)), false,
         Constant(1.5f), false, Constant(0.0f), false},
        {"static, damping below 0", "StaticTime", kStaticTime, Constant(WholeSamplesValue(23)), false,
         Constant(0.3f), false, Constant(-0.5f), false},
        {"fixed time dry", "ModulatedFixedDry", kModulatedTime, Constant(1.225f), false, no_feedback, false,
         Constant(0.0f), false},
        {"fixed time, streaming damping but no feedback", "ModulatedFixedDry", kModulatedTime, Constant(1.225f), false,
         no_feedback, false, Wobble(0.5, 0.4, 0.03), true},
        {"fixed negative time reads the oldest samples", "ModulatedFixedDry", kModulatedTime, Constant(-0.15f), false,
         no_feedback, false, Constant(0.0f), false},
        {"fixed time, feedback", "ModulatedFixed", kModulatedTime, Constant(1.225f), false, Constant(-0.7f), false,
         Constant(0.2f), false},
        {"modulated time dry", "ModulatedTimeDry", kModulatedTime, Wobble(3.0, 2.0, 0.013), true, no_feedback, false,
         Constant(0.0f), false},
        {"modulated time, steady feedback", "ModulatedTime", kModulatedTime, Wobble(3.0, 2.0, 0.013), true,
         Constant(0.5f), false, Constant(0.4f), false},
        {"modulated time, streaming feedback and damping", "Modulated", kModulatedTime, Wobble(3.0, 2.0, 0.013), true,
         Wobble(0.0, 0.8, 0.005), true, Wobble(0.5, 0.45, 0.02), true},
        {"fixed time, streaming damping, steady feedback", "Modulated", kModulatedTime, Constant(1.225f), false,
         Constant(0.45f), false, Wobble(0.5, 0.45, 0.02), true},
    };
}

// A control that does not stream takes its signal's value at clock 0, the same value Reference
// reads for it.
void Apply(host::Instance& delay, int pin, const host::Signal& signal, bool streams) {
    if (streams)
        delay.setSignal(pin, signal);
    else
        delay.setValue(pin, signal(0));
}

// Notifications that change nothing but cut the host's blocks there, so
// that routines also run from start offsets above 0.
constexpr int64_t kCuts[] = {100, 333, 777};

// The first sample of the processing call that processes `clock`.
int64_t CallStart(int64_t clock) {
    // Starts at the block boundary, then moves to a cut that lies after it and not beyond `clock`:
    // clock 340 gives 333, clock 330 gives 320.
    int64_t start = clock - clock % kBlock;
    for (int64_t cut : kCuts)
        if (cut <= clock && cut > start) start = cut;
    return start;
}

std::vector<double> Reference(const Scenario& s, const host::Signal& input, int64_t samples) {
    ReferenceDelay line(kLineLength);
    std::vector<double> output;
    // Decided once for the whole run: streaming feedback keeps the path even where its wobble
    // around 0 passes through 0.
    const bool feedback_path = s.feedback_streams || s.feedback(0) != 0.0f;
    for (int64_t clock = 0; clock < samples; ++clock) {
        // Static Time reads Delay_Time once, at the first sample of each call.
        const int64_t time_clock = s.mode == kStaticTime ? CallStart(clock) : (s.delay_streams ? clock : 0);
        ReferenceDelay::Controls controls;
        // Samples mode counts 10 samples per unit, so 1.225 is 12.25 samples.
        controls.delay_samples = static_cast<double>(s.delay(time_clock)) * 10.0;
        // Only Modulated Time interpolates; Static Time reads the whole sample after truncation
        // toward zero.
        controls.interpolate = s.mode != kStaticTime;
        controls.feedback_path = feedback_path;
        controls.feedback = s.feedback(s.feedback_streams ? clock : 0);
        controls.damping = s.damping(s.damping_streams ? clock : 0);
        output.push_back(line.Step(input(clock), controls));
    }
    return output;
}

class DelayLine : public DelayTest {
protected:
    // The noise lasts 300 samples; the rest of the run holds the feedback tail.
    static constexpr int64_t kSamples = 1500;
    // The scenario run in blocks of `block`, cut at kCuts.
    std::unique_ptr<host::Instance> Run(const Scenario& s, const host::Signal& input, int32_t block) {
        DelaySettings settings;
        settings.block_size = block;
        settings.mode = s.mode;
        auto delay = Make(settings);
        // Controls go in before open so that the host notifies them together with it.
        delay->setSignal(kAudioIn, input);
        Apply(*delay, kDelayTime, s.delay, s.delay_streams);
        Apply(*delay, kFeedback, s.feedback, s.feedback_streams);
        Apply(*delay, kDamping, s.damping, s.damping_streams);
        delay->open();
        // Sleep mode is already off, so these notifications change nothing but make the host start
        // a call at each cut.
        for (int64_t cut : kCuts) delay->setChoiceAt(cut, kSleepMode, kOff);
        delay->process(kSamples);
        return delay;
    }
};

// Runs every scenario in blocks of 64, cut at kCuts, and compares each sample with the model.
TEST_F(DelayLine, EveryRoutineFollowsTheModel) {
    const host::Signal input = NoiseBurst(300, 12345);
    std::map<std::string, ProcessEntry> entry_of_routine;
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        auto delay = Run(s, input, kBlock);

        const std::vector<double> expected = Reference(s, input, kSamples);
        const std::vector<float>& output = delay->output(kDelayOut);
        ASSERT_EQ(output.size(), expected.size());
        double peak = 0.0;
        for (size_t i = 0; i < output.size(); ++i) {
            peak = std::max(peak, std::fabs(expected[i]));
            // Allows 1e-5 absolute plus 1e-5 of the expected value between the float output and
            // the double model.
            ASSERT_NEAR(output[i], expected[i], 1e-5 * (1.0 + std::fabs(expected[i]))) << "sample " << i;
        }
        EXPECT_GT(peak, 0.1);  // the scenario does produce output
        EXPECT_TRUE(delay->bufferViolations().empty());

        // Combinations the table sends to one routine share its entry.
        auto [known, inserted] = entry_of_routine.emplace(s.routine, delay->record()->process_entry);
        if (!inserted) {
            EXPECT_EQ(known->second, delay->record()->process_entry) << s.routine;
        }
    }
    // ... and the seven main routines are seven different entries.
    ASSERT_EQ(entry_of_routine.size(), 7u);
    std::vector<ProcessEntry> entries;
    for (const auto& [routine, entry] : entry_of_routine) entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    // After sorting, std::unique returns the end only when no two entries are equal.
    EXPECT_EQ(std::unique(entries.begin(), entries.end()), entries.end());
}

TEST_F(DelayLine, HowTheHostCutsItsBlocksChangesNoSample) {
    const host::Signal input = NoiseBurst(300, 6789);
    for (const Scenario& s : Scenarios()) {
        if (s.mode == kStaticTime && s.delay_streams) continue;  // reads its time once per call
        SCOPED_TRACE(s.name);
        const auto in_blocks = Run(s, input, kBlock);
        // Blocks of 23 start calls at other clocks than blocks of 64; the outputs must match bit
        // for bit.
        const auto in_pieces = Run(s, input, 23);
        EXPECT_EQ(in_blocks->output(kDelayOut), in_pieces->output(kDelayOut));
    }
}

// With a delay of 0 the read returns the input just written, before any feedback overwrites the
// slot, so the output equals the input exactly whatever the feedback.
TEST_F(DelayLine, DelayZeroPassesTheInputEvenWithFeedback) {
    for (int32_t mode : {kStaticTime, kModulatedTime}) {
        for (float feedback : {0.0f, 0.7f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", feedback " << feedback);
            DelaySettings settings;
            settings.mode = mode;
            settings.feedback = feedback;
            settings.damping = 0.25f;
            auto delay = Make(settings);
            const host::Signal input = NoiseBurst(500, 99);
            delay->setSignal(kAudioIn, input);
            delay->open();
            delay->process(500);
            for (int64_t clock = 0; clock < 500; ++clock)
                ASSERT_EQ(delay->output(kDelayOut)[static_cast<size_t>(clock)], input(clock)) << clock;
        }
    }
}

TEST_F(DelayLine, WholeReadsInStaticTimeInterpolatedInModulatedTime) {
    const host::Signal input = NoiseBurst(400, 4242);
    for (int32_t mode : {kStaticTime, kModulatedTime}) {
        DelaySettings settings;
        settings.mode = mode;
        settings.delay_time = 0.25f;  // 2.5 V in "Samples": 2.5 samples
        auto delay = Make(settings);
        delay->setSignal(kAudioIn, input);
        delay->open();
        delay->process(400);
        // Static Time truncates 2.5 to 2 and reads input(k-2); Modulated Time takes the mean of 2
        // and 3 back. Starting at 3 keeps both reads on clocks already written.
        for (int64_t k = 3; k < 400; ++k) {
            const double older = input(k - 3), newer = input(k - 2);
            const double expected = mode == kStaticTime ? newer : (newer + older) / 2.0;  // the 2.5-sample mean
            ASSERT_NEAR(delay->output(kDelayOut)[static_cast<size_t>(k)], expected, 1e-7) << "mode " << mode << " at " << k;
        }
    }
}

// An impulse through 10 samples of delay and 5 V of feedback.
class ImpulseEchoes : public DelayTest {
protected:
    // WholeSamplesValue(10) gives exactly 10 samples, so each echo lands on a multiple of 10.
    std::unique_ptr<host::Instance> OpenEchoes(float damping) {
        DelaySettings settings;
        settings.delay_time = WholeSamplesValue(10);
        settings.feedback = 0.5f;
        settings.damping = damping;
        auto delay = Make(settings);
        delay->setSignal(kAudioIn, Impulse(0));
        delay->open();
        return delay;
    }
};

TEST_F(ImpulseEchoes, WithoutDampingEachEchoIsHalfTheLast) {
    auto delay = OpenEchoes(0.0f);
    delay->process(100);
    for (int64_t clock = 0; clock < 100; ++clock) {
        // The impulse is heard at 10 and halved on each round trip: clock 30 gives 0.5^(3-1) =
        // 0.25.
        const double expected = clock >= 10 && clock % 10 == 0 ? std::pow(0.5, clock / 10 - 1) : 0.0;
        ASSERT_EQ(delay->output(kDelayOut)[static_cast<size_t>(clock)], expected) << clock;
    }
}

TEST_F(ImpulseEchoes, FullDampingFreezesTheFilterAndTheDryRoutineForgetsIt) {
    auto delay = OpenEchoes(0.0f);
    delay->setValueAt(11, kDamping, 1.0f);   // the filter holds the echo of clock 10: 1.0
    delay->setValueAt(30, kFeedback, 0.0f);  // Dry: the filter state is dropped
    delay->setValueAt(40, kFeedback, 0.5f);  // the frozen filter now holds 0
    delay->process(80);
    const std::vector<float>& out = delay->output(kDelayOut);
    EXPECT_EQ(out[10], 1.0f);
    // From clock 11 the slot takes 0.5 x the frozen 1.0 each sample, heard 10 later.
    for (int64_t clock = 20; clock < 40; ++clock) EXPECT_EQ(out[static_cast<size_t>(clock)], 0.5f) << clock;
    // The 0 written at clock 30 is heard at 40; from 40 on, the filter, frozen at 0, feeds back
    // nothing.
    for (int64_t clock = 40; clock < 80; ++clock) EXPECT_EQ(out[static_cast<size_t>(clock)], 0.0f) << clock;
}

TEST_F(ImpulseEchoes, FullDampingFromTheStartFeedsBackNothing) {
    auto delay = OpenEchoes(1.0f);  // the filter starts at 0 and holds it
    delay->process(60);
    const std::vector<float>& out = delay->output(kDelayOut);
    for (int64_t clock = 0; clock < 60; ++clock)
        EXPECT_EQ(out[static_cast<size_t>(clock)], clock == 10 ? 1.0f : 0.0f) << clock;
}

TEST_F(DelayLine, ADelayOfTheLineLengthReadsLikeADelayOfZero) {
    // At 51200 Hz "Time(ms)" gives 512 samples per unit and the shortest
    // line holds 512 samples, so these times are exact: 512 against 0
    // samples (static), 514.5 against 2.5 (modulated).
    struct Case {
        int32_t mode;
        float wrapped, plain;
    } cases[] = {{kStaticTime, 1.0f, 0.0f}, {kModulatedTime, 1.0f + 5.0f / 1024.0f, 5.0f / 1024.0f}};
    for (const Case& c : cases) {
        std::vector<float> outputs[2];
        for (int variant = 0; variant < 2; ++variant) {
            DelaySettings settings;
            settings.sample_rate = 51200.0f;
            settings.time_mode = kMilliseconds;
            settings.mode = c.mode;
            settings.delay_time = variant == 0 ? c.wrapped : c.plain;
            settings.feedback = 0.6f;
            settings.damping = 0.3f;
            auto delay = Make(settings);
            delay->setSignal(kAudioIn, NoiseBurst(700, 5));
            delay->open();
            delay->process(1500);
            outputs[variant] = delay->output(kDelayOut);
        }
        // Makes sure the comparison runs over sound and not over silence.
        EXPECT_NE(outputs[1][100], 0.0f);
        // Bit-equal outputs show that a read one line length back lands on the slot a delay of 0
        // reads.
        for (size_t i = 0; i < outputs[0].size(); ++i)
            ASSERT_EQ(outputs[0][i], outputs[1][i]) << "mode " << c.mode << " sample " << i;
    }
}

TEST_F(ImpulseEchoes, TheFeedbackGuardFlushesOnlyWhatLiesBelowItsLastBitAtDoublePrecision) {
    // The guard as the model uses it: the float 1e-5 widened to double.
    const double guard = 1e-5f;
    for (float height : {1e-18f, 1e-23f}) {
        DelaySettings settings;
        settings.delay_time = WholeSamplesValue(10);
        settings.feedback = 0.5f;
        auto delay = Make(settings);
        delay->setSignal(kAudioIn, Impulse(0, height));
        delay->open();
        delay->process(30);
        const std::vector<float>& out = delay->output(kDelayOut);
        EXPECT_EQ(out[10], height);
        // The echo worked out as in the model: 0.5 x height, less and plus the guard in double,
        // then rounded to float.
        const auto echo = static_cast<float>((static_cast<double>(height) * 0.5 - guard) + guard);
        EXPECT_EQ(out[20], echo) << height;
        // 1e-18 gives an echo of 5e-19, far above the guard's rounding step of about 1.7e-21;
        // 1e-23 gives 5e-24, which rounds to 0.
        if (height > 1e-20f)
            EXPECT_NEAR(out[20], height * 0.5, height * 0.01);  // kept, to 1e-21
        else
            EXPECT_EQ(out[20], 0.0f);  // below 1e-21: flushed
    }
}

}  // namespace
}  // namespace delay_test
