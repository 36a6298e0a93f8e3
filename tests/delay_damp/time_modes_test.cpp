// Delay_Time read as seconds, milliseconds or samples at several sample
// rates, whole in Static Time and interpolated in Modulated Time, and the
// library-wide rate that every instance's open rewrites.
#include <cmath>

#include "delay_fixture.h"

namespace delay_test {
namespace {

double FactorFor(int32_t time_mode, float sample_rate) {
    switch (time_mode) {
        case kSeconds: return SecondsFactor(sample_rate);
        case kMilliseconds: return MillisecondsFactor(sample_rate);
        default: return 10.0;
    }
}

using TimeModes = DelayTest;

// The volts are turned into a delay in samples the way the cases expect the module to do it: the
// setting value times the mode's factor, whole part by truncation and the rest as the fraction. In
// Samples mode the factor is 10, so 4 V reads as 4 whole samples, and 2.5 ms at 192 kHz gives 480.
TEST_F(TimeModes, VoltsReadAsSecondsMillisecondsOrSamples) {
    struct Case {
        float rate;
        int32_t time_mode;
        double volts;
        int64_t stated_samples;  // where the figure is known by heart; -1 otherwise
    } cases[] = {
        {44100, kSeconds, 1.0, 44100},   {48000, kMilliseconds, 10.0, 480}, {48000, kSamples, 4.0, 4},
        {22050, kSeconds, 0.5, 11025},   {96000, kSeconds, 0.25, 24000},    {96001, kMilliseconds, 10.0, -1},
        {192000, kMilliseconds, 2.5, 480}, {384000, kSamples, 7.0, -1},      {384000, kMilliseconds, 0.3, -1},
    };
    for (const Case& c : cases) {
        const float value = testing_support::Volts(c.volts);
        const double delay_samples = static_cast<double>(value) * FactorFor(c.time_mode, c.rate);
        const auto whole = static_cast<int64_t>(std::trunc(delay_samples));
        const double fraction = delay_samples - static_cast<double>(whole);
        // A figure of -1 skips this check for rates such as 96001 Hz, where the product is no
        // round number and only the module's output is compared.
        if (c.stated_samples >= 0) {
            ASSERT_EQ(whole, c.stated_samples);
        }
        // Each case runs in both modes from the same computed whole and fraction, so the two
        // routines are held to one reading of Delay_Time.
        for (int32_t mode : {kStaticTime, kModulatedTime}) {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, time mode " << c.time_mode << ", " << c.volts
                                            << " V, mode " << mode);
            DelaySettings settings;
            settings.sample_rate = c.rate;
            settings.block_size = 512;
            settings.max_delay = 2;
            settings.mode = mode;
            settings.time_mode = c.time_mode;
            settings.delay_time = value;
            auto delay = Make(settings);
            delay->setSignal(kAudioIn, Impulse(0));
            delay->open();
            // Running three samples past the whole delay makes sure the indices whole and whole +
            // 1 both exist in the output.
            delay->process(whole + 3);
            const std::vector<float>& out = delay->output(kDelayOut);
            double total = 0.0;
            for (float sample : out) total += sample;
            // Static Time drops the fraction: the impulse comes out whole at the truncated delay.
            // A total of exactly 1.0 leaves nothing heard elsewhere.
            if (mode == kStaticTime) {
                EXPECT_EQ(out[static_cast<size_t>(whole)], 1.0f);
                EXPECT_EQ(total, 1.0);
            } else {
                // Modulated Time splits the impulse between the two neighbouring samples by the
                // fraction. At 2.4 samples that would be 0.6 at index 2 and 0.4 at index 3. The
                // tolerance allows for float rounding of the weights.
                EXPECT_NEAR(out[static_cast<size_t>(whole)], 1.0 - fraction, 1e-7);
                EXPECT_NEAR(out[static_cast<size_t>(whole) + 1], fraction, 1e-7);
                EXPECT_NEAR(total, 1.0, 1e-6);
            }
        }
    }
}

// The unknown mode is chosen at clock 10, before the impulse at 100. The impulse still comes out
// at 580, 480 samples later. Under the Samples factor it would come out at clock 110 instead.
TEST_F(TimeModes, AnUnknownTimeModeKeepsTheFactorItHad) {
    DelaySettings settings;
    settings.max_delay = 9;  // 1024 samples
    settings.time_mode = kMilliseconds;
    settings.delay_time = 1.0f;  // 10 ms: 480 samples at 48 kHz
    auto delay = Make(settings);
    delay->setSignal(kAudioIn, Impulse(100));
    delay->open();
    delay->process(10);
    delay->setChoice(kTimeMode, 3);
    delay->process(600);
    EXPECT_EQ(delay->output(kDelayOut)[580], 1.0f);
}

// A mode value that is neither Static Time nor any named mode is treated as Modulated Time. A
// setting of 0.25 is 2.5 samples under the factor of 10, so exactly half the impulse lands on each
// of indices 2 and 3.
TEST_F(TimeModes, AnyModeOtherThanStaticInterpolates) {
    DelaySettings settings;
    settings.mode = 5;
    settings.delay_time = 0.25f;  // 2.5 samples
    auto delay = Make(settings);
    delay->setSignal(kAudioIn, Impulse(0));
    delay->open();
    delay->process(5);
    EXPECT_EQ(delay->output(kDelayOut)[2], 0.5f);
    EXPECT_EQ(delay->output(kDelayOut)[3], 0.5f);
}

TEST_F(TimeModes, FactorsFollowTheRateOfTheLastOpenedInstance) {
    DelaySettings settings;
    settings.time_mode = kMilliseconds;
    settings.delay_time = 0.1f;  // 1 ms: 48 samples at 48 kHz, 96 at 96 kHz
    auto first = Make(settings);
    first->setSignal(kAudioIn, [](int64_t clock) { return clock == 0 || clock == 200 ? 1.0f : 0.0f; });
    first->open();
    first->process(100);
    EXPECT_EQ(first->output(kDelayOut)[48], 1.0f);

    DelaySettings faster = settings;
    faster.sample_rate = 96000.0f;
    auto second = Open(faster);
    // Opening the 96 kHz instance rewrites the factor that all instances share. The first instance
    // picks up the new factor only once its time mode is set again, so 1 ms becomes 96 samples:
    // the impulse at 200 comes out at 296 and not at 248.
    first->setChoice(kTimeMode, kMilliseconds);  // takes the library's factor anew
    first->process(300);
    EXPECT_EQ(first->output(kDelayOut)[248], 0.0f);
    EXPECT_EQ(first->output(kDelayOut)[296], 1.0f);
}

TEST_F(TimeModes, LineLengthAndSettleTimeFollowTheRateOfTheLastOpenedInstance) {
    // 256 samples is the whole shortest line at 48 kHz (heard at once) and
    // half of it above 48 kHz.
    DelaySettings settings;
    settings.delay_time = WholeSamplesValue(256);
    auto first = Make(settings);
    first->setSignal(kAudioIn, [](int64_t clock) { return clock == 0 || clock == 200 ? 1.0f : 0.0f; });
    first->open();
    first->process(100);
    EXPECT_EQ(first->output(kDelayOut)[0], 1.0f);

    // A quiet instance at 48 kHz with Sleep Mode on and no delay.
    DelaySettings quiet_settings;
    quiet_settings.block_size = 1000;
    quiet_settings.sleep_mode = kOn;
    auto quiet = Open(quiet_settings);
    // The quiet instance processes its first 1000 samples under the 48 kHz settle time, before the
    // faster instance is opened.
    quiet->process(1000);

    DelaySettings faster;
    faster.sample_rate = 96000.0f;
    auto second = Open(faster);

    first->setChoice(kActive, kOff);
    // Switching off and on again builds a new line at the shared rate. At 512 samples, a delay of
    // 256 is no longer the whole line, so the impulse at 200 is heard at 456.
    first->setChoice(kActive, kOn);  // a fresh line, sized for 96 kHz: 512 samples
    first->process(500);
    EXPECT_EQ(first->output(kDelayOut)[200], 0.0f);
    EXPECT_EQ(first->output(kDelayOut)[456], 1.0f);

    quiet->clearCalls();
    // Setting Sleep Mode again at clock 1000 restarts the watch. At 96 kHz a quarter second is
    // 24000 samples, and a delay of 0 adds nothing. One sleep request is expected, at the clock
    // counted from 1000 in blocks of 1000.
    quiet->setChoice(kSleepMode, kOn);  // at 1000: a quarter second at 96 kHz
    quiet->process(30000);
    const auto settled = ExpectedSettleClock(std::vector<double>(31000, 0.0), 1000, 24000, 1000, 1000);
    ASSERT_TRUE(settled);
    EXPECT_EQ(SleepClocks(*quiet), std::vector<int64_t>{*settled});
}

}  // namespace
}  // namespace delay_test
