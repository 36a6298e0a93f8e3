// Delay times no line can hold: not a number, infinite, or beyond a 32-bit
// sample count. Every index stays inside the line.
#include <cmath>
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

            ReferenceDelay line(256);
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

}  // namespace
}  // namespace delay_test
