// Values no control should carry: delay times no line can hold, and NaN or
// infinity on the input, the feedback and the damping. Every index stays
// inside the line, and a value that is not a number passes through once
// instead of going round the line for ever.
#include <cmath>
#include <cstddef>
#include <limits>

#include "delay_fixture.h"

namespace delay_test {
namespace {

using FaultyValues = DelayTest;

TEST_F(FaultyValues, DelayTimesOutsideAnyLineKeepEveryIndexInside) {
    // A time that is not a number, or below -2^31 samples, reads as a delay
    // of 0; one beyond 2^31 - 1 samples reads as 2^31 - 1: the oldest sample.
    constexpr double kReadsAsZero = 0.0;
    constexpr double kReadsOldest = 2147483647.0;
    const float inf = std::numeric_limits<float>::infinity();
    struct Value {
        float time;
        double reads_as;
    } values[] = {{NAN, kReadsAsZero},    {-inf, kReadsAsZero},  {-1e12f, kReadsAsZero}, {-3e8f, kReadsAsZero},
                  {inf, kReadsOldest},    {1e12f, kReadsOldest}, {3e8f, kReadsOldest},   {2.2e8f, kReadsOldest}};
    struct Routine {
        const char* name;
        int32_t mode;
        bool streams;
        int32_t time_mode;
    } routines[] = {{"static", kStaticTime, false, kSamples},
                    {"modulated, fixed time", kModulatedTime, false, kSamples},
                    {"modulated, streaming time", kModulatedTime, true, kSamples},
                    {"modulated, seconds", kModulatedTime, false, kSeconds}};
    constexpr int64_t kSamples = 2000;
    const host::Signal input = NoiseBurst(kSamples, 77);
    for (const Routine& r : routines) {
        for (const Value& v : values) {
            SCOPED_TRACE(testing::Message() << r.name << ", time " << v.time);
            DelaySettings settings;
            settings.mode = r.mode;
            settings.time_mode = r.time_mode;
            settings.feedback = 0.5f;
            settings.damping = 0.2f;
            settings.sleep_mode = kOn;
            auto delay = Make(settings);
            delay->setSignal(kAudioIn, input);
            if (r.streams) {
                delay->setSignal(kDelayTime, [v](int64_t) { return v.time; });
            } else {
                delay->setValue(kDelayTime, v.time);
            }
            delay->open();
            delay->process(kSamples);

            ReferenceDelay line(kLineLength);
            const std::vector<float>& out = delay->output(kDelayOut);
            for (int64_t clock = 0; clock < kSamples; ++clock) {
                const double expected =
                    line.Step(input(clock), {v.reads_as, r.mode != kStaticTime, true, 0.5, 0.2});
                ASSERT_NEAR(out[static_cast<size_t>(clock)], expected, 1e-5 * (1.0 + std::fabs(expected))) << clock;
            }
            EXPECT_TRUE(delay->bufferViolations().empty());
        }
    }
}

// Compares the module's output with the model's, sample by sample: NaN
// where the model has NaN, the same infinity, otherwise within float rounding.
::testing::AssertionResult MatchesModel(const std::vector<float>& out, const std::vector<double>& expected) {
    if (out.size() != expected.size())
        return ::testing::AssertionFailure() << out.size() << " samples, expected " << expected.size();
    for (size_t k = 0; k < out.size(); ++k) {
        const double e = expected[k];
        const double o = out[k];
        const bool same = std::isnan(e) ? std::isnan(o)
                          : std::isinf(e) ? o == e
                                          : std::fabs(o - e) <= 1e-5 * (1.0 + std::fabs(e));
        if (!same) return ::testing::AssertionFailure() << "sample " << k << ": " << o << ", expected " << e;
    }
    return ::testing::AssertionSuccess();
}

// A NaN or an infinity on Audio_In comes out once, a delay later (in the two
// samples that read it when the time is interpolated); on Fbk or
// Damping it spoils the line only while it lasts and one pass after. The
// damping filter's state does not keep it: a state that is not a number is
// 0, so the echo of that sample is lost, not the line.
TEST_F(FaultyValues, NotANumberOrInfinityPassesOnceAndLeavesTheLineClean) {
    const float inf = std::numeric_limits<float>::infinity();
    constexpr int64_t kDelay = 100;
    constexpr int64_t kSamples = 3000;
    constexpr int64_t kBadFrom = 300;
    constexpr int64_t kBadUntil = 400;  // controls: bad from 300 to 400
    struct Case {
        const char* what;
        int pin;
        float bad;
    } const cases[] = {{"NaN input", kAudioIn, NAN},   {"infinite input", kAudioIn, inf},
                       {"NaN feedback", kFeedback, NAN}, {"infinite feedback", kFeedback, inf},
                       {"NaN damping", kDamping, NAN},   {"infinite damping", kDamping, -inf}};
    const host::Signal noise = NoiseBurst(kSamples, 5);
    for (int32_t mode : {kStaticTime, kModulatedTime}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (mode == kStaticTime ? ", static time" : ", modulated time"));
            DelaySettings settings;
            settings.mode = mode;
            settings.delay_time = WholeSamplesValue(kDelay);
            settings.feedback = 0.5f;
            settings.damping = 0.3f;
            auto delay = Make(settings);
            const float bad = c.bad;
            if (c.pin == kAudioIn) {
                delay->setSignal(kAudioIn, [noise, bad](int64_t clock) { return clock == kBadFrom ? bad : noise(clock); });
            } else {
                delay->setSignal(kAudioIn, noise);
            }
            delay->open();
            if (c.pin != kAudioIn) {
                delay->setValueAt(kBadFrom, c.pin, bad);
                delay->setValueAt(kBadUntil, c.pin, c.pin == kFeedback ? settings.feedback : settings.damping);
            }
            delay->process(kSamples);

            ReferenceDelay line(kLineLength);
            std::vector<double> expected;
            for (int64_t clock = 0; clock < kSamples; ++clock) {
                const bool bad_now = clock >= kBadFrom && clock < kBadUntil;
                const double input = c.pin == kAudioIn && clock == kBadFrom ? bad : noise(clock);
                const double feedback = c.pin == kFeedback && bad_now ? bad : settings.feedback;
                const double damping = c.pin == kDamping && bad_now ? bad : settings.damping;
                expected.push_back(line.Step(input, {static_cast<double>(kDelay), mode != kStaticTime, true, feedback, damping}));
            }
            EXPECT_TRUE(MatchesModel(delay->output(kDelayOut), expected));
            for (size_t k = kBadUntil + 2 * kDelay; k < kSamples; ++k)
                ASSERT_TRUE(std::isfinite(delay->output(kDelayOut)[k])) << k;
        }
    }
}

// In silence the damping filter's state is multiplied by the damping at
// every sample; kept as a float, for a damping above 5 V the smallest
// denormals would round back to themselves and stay for ever. They are 0
// instead, which changes no output; a later control that amplifies the
// state (here a damping beyond 10 V, used as it comes) then finds nothing
// to amplify, and silence stays silence.
TEST_F(FaultyValues, ADecayedEchoLeavesNoStateBehind) {
    for (float damping : {0.6f, 0.9f, 0.99f}) {
        SCOPED_TRACE(damping);
        DelaySettings settings;
        settings.delay_time = WholeSamplesValue(100);
        settings.feedback = 0.2f;
        settings.damping = damping;
        auto delay = Make(settings);
        const host::Signal burst = NoiseBurst(50, 9);
        delay->setSignal(kAudioIn, burst);
        delay->open();
        constexpr int64_t kAmplified = 12000;  // long after the echo died away
        constexpr int64_t kSamples = 13000;
        delay->setValueAt(kAmplified, kDamping, 2.0f);
        delay->process(kSamples);

        ReferenceDelay line(kLineLength);
        std::vector<double> expected;
        for (int64_t clock = 0; clock < kSamples; ++clock)
            expected.push_back(line.Step(burst(clock), {100.0, false, true, 0.2, clock < kAmplified ? damping : 2.0}));
        EXPECT_TRUE(MatchesModel(delay->output(kDelayOut), expected));
        for (size_t k = kAmplified; k < kSamples; ++k) ASSERT_EQ(delay->output(kDelayOut)[k], 0.0f) << k;
    }
}

}  // namespace
}  // namespace delay_test
