// A host that breaks its promises: sample rates that are no positive finite
// number or absurdly small or large. The delay must stay inside its buffers
// and leave the time factors of the other instances of its library alone.
// (Fewer pins than described, or no callback: the validator's given-pins
// check, on every module.)
#include <cmath>

#include "delay_fixture.h"
#include "hostile_rates.h"

namespace delay_test {
namespace {

using HostileHost = DelayTest;

// A delay of 10 ms in "Time(s)" mode (0.01 V reads as 10 ms) with an impulse
// at `clock`: the output is 1 where the impulse comes back.
DelaySettings TenMilliseconds(float sample_rate) {
    DelaySettings settings;
    settings.sample_rate = sample_rate;
    settings.max_delay = 7;  // 4096 samples at 48 kHz
    settings.time_mode = kSeconds;
    settings.delay_time = 0.001f;
    return settings;
}

int64_t ImpulseBack(const host::Instance& delay, int64_t from) {
    const std::vector<float>& out = delay.output(kDelayOut);
    for (size_t k = static_cast<size_t>(from); k < out.size(); ++k)
        if (out[k] != 0.0f) return static_cast<int64_t>(k);
    return -1;
}

// An open at a rate that is no positive finite number changes no time factor
// of the library: an instance running at 48 kHz still hears 10 ms as 480
// samples when its Time Mode is notified again, and the new instance works
// with the library's rate too (44100 Hz before any usable rate was seen).
TEST_F(HostileHost, RatesThatAreNoPositiveFiniteNumberKeepTheLibraryRate) {
    for (float rate : host::RatesThatAreNoRate()) {
        SCOPED_TRACE(rate);
        auto running = Make(TenMilliseconds(48000.0f));
        running->setSignal(kAudioIn, Impulse(100));
        running->open();
        running->process(1000);
        auto late = Make(TenMilliseconds(rate));
        late->setSignal(kAudioIn, Impulse(100));
        late->open();
        late->process(1000);
        running->setSignal(kAudioIn, Impulse(1100));
        running->setChoice(kTimeMode, kSeconds);  // takes the library's factor again
        running->process(1000);
        EXPECT_EQ(ImpulseBack(*running, 0), 580);
        EXPECT_EQ(ImpulseBack(*running, 600), 1580);
        EXPECT_EQ(ImpulseBack(*late, 0), 580);
        EXPECT_TRUE(late->bufferViolations().empty());
    }
}

// Valid but extreme rates, with Sleep Mode on and the time in seconds: every
// length, factor and count the rate sets stays in range.
TEST_F(HostileHost, TinyAndHugeRatesKeepEveryCountInRange) {
    for (float rate : host::AbsurdRates()) {
        for (int32_t time_mode : {kSeconds, kMilliseconds}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, time mode " << time_mode);
            DelaySettings settings;
            settings.sample_rate = rate;
            settings.mode = kModulatedTime;
            settings.time_mode = time_mode;
            settings.delay_time = 0.1f;
            settings.feedback = 0.5f;
            settings.sleep_mode = kOn;
            auto delay = Open(settings);
            delay->process(256);
            for (float sample : delay->output(kDelayOut)) ASSERT_TRUE(std::isfinite(sample));
            EXPECT_TRUE(delay->bufferViolations().empty());
        }
    }
}

}  // namespace
}  // namespace delay_test
