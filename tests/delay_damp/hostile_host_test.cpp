// A host that breaks its promises: fewer pins than described or no callback
// at all, and sample rates that are no positive finite number or absurdly
// small or large. The delay must stay inside its buffers and leave the time
// factors of the other instances of its library alone.
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "delay_fixture.h"
#include "raw_host.h"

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
    const float infinity = std::numeric_limits<float>::infinity();
    for (float rate : {0.0f, -0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(), infinity, -infinity}) {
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
    for (float rate : {1.0f, 7.0f, 1e6f, 1e10f, 1e30f, FLT_MAX}) {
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

// Fewer pins than the 12 described (Dly_Out among the missing), a count of 0
// or below, or no callback: the module reports on no pin it does not have.
// With Dly_Out among its pins the same host hears its reports.
TEST_F(HostileHost, FewerPinsOrNoCallbackReportNothingOnMissingPins) {
    for (int32_t pin_count : {14, 12, 7, 6, 1, 0, -3, INT_MIN}) {
        for (bool callback : {true, false}) {
            if (!callback && pin_count != 12) continue;  // without a callback the count is 0 anyway
            SCOPED_TRACE(testing::Message() << "pin count " << pin_count << (callback ? "" : ", no callback"));
            testing_support::RawHost host(*m_library, callback);
            ASSERT_NE(host.record(), nullptr);
            host.pin_count = pin_count;
            testing_support::RawHost::Values values;
            values.choice = [](int32_t pin) { return static_cast<int16_t>(pin == kActive ? kOn : 0); };
            host.describeAndBind(kGate + 1, 64, values);
            host.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
            host.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, 64);
            host.open();
            for (int32_t pin = 0; pin <= kGate; ++pin) host.sendStatus(pin, PIN_ONE_OFF);
            host.process(0, 64);
            EXPECT_EQ(host.asked(HOST_SET_PIN_STATUS), callback && pin_count > kDelayOut);
            EXPECT_EQ(host.close(), 1);
        }
    }
}

}  // namespace
}  // namespace delay_test
