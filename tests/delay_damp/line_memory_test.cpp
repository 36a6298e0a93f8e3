// The delay line's memory: its length per sample rate and Max Delay entry,
// when it is made, kept, cleared and freed, and what happens without it.
#include <algorithm>

#include "delay_fixture.h"

namespace delay_test {
namespace {

using Reports = std::vector<std::pair<int32_t, int64_t>>;

// Dly_Out reports holding from `clock` on.
Reports ReportsFrom(const host::Instance& delay, int64_t clock) {
    Reports reports;
    for (const auto& report : OutputReports(delay))
        if (report.second >= clock) reports.push_back(report);
    return reports;
}

// Static time in "Samples" mode, impulse at clock 0: after one sample the
// output is 1 when the delay is a multiple of the line length, else 0.
float FirstOutput(const host::ModuleLibrary& library, float sample_rate, int32_t max_delay, int64_t delay_samples) {
    host::InstanceOptions options;
    options.sample_rate = sample_rate;
    host::Instance delay(library, options);
    delay.setChoice(kActive, kOn);
    delay.setChoice(kMode, kStaticTime);
    delay.setChoice(kTimeMode, kSamples);
    delay.setChoice(kMaxDelay, max_delay);
    delay.setValue(kDelayTime, WholeSamplesValue(delay_samples));
    delay.setSignal(kAudioIn, Impulse(0));
    delay.open();
    delay.process(1);
    EXPECT_TRUE(delay.bufferViolations().empty());
    return delay.output(kDelayOut).at(0);
}

using LineMemory = DelayTest;

TEST_F(LineMemory, LengthDoublesPerRateBandAboveTheListedLength) {
    struct Case {
        float rate;
        int32_t max_delay;
        int64_t length;
    } cases[] = {
        {44100, 2, 131072},   {48000, 2, 131072},   {96000, 2, 262144},  {96001, 2, 524288},
        {384000, 2, 1048576}, {48000, 0, 524288},   {48001, 0, 1048576}, {192000, 0, 2097152},
        {192001, 0, 4194304}, {384000, 0, 4194304}, {44100, 7, 4096},    {44100, 11, 256},
        {192000, 11, 1024},   {192001, 11, 2048},
        // Entries outside the list take the nearest one.
        {44100, 12, 256},     {44100, 300, 256},    {44100, -1, 524288}, {384000, -32768, 4194304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, Max Delay " << c.max_delay);
        // The line length itself wraps to the present sample; half of it does not.
        EXPECT_EQ(FirstOutput(*m_library, c.rate, c.max_delay, c.length), 1.0f);
        EXPECT_EQ(FirstOutput(*m_library, c.rate, c.max_delay, c.length / 2), 0.0f);
    }
}

// 48 kHz, shortest line (256 samples), static time, no feedback.
DelaySettings ShortLine(int64_t delay_samples) {
    DelaySettings settings;
    settings.delay_time = WholeSamplesValue(delay_samples);
    return settings;
}

TEST_F(LineMemory, NotificationsThatChangeNothingKeepTheLineAndItsContent) {
    for (int pin : {kMaxDelay, kActive}) {
        auto delay = Make(ShortLine(100));
        delay->setSignal(kAudioIn, Impulse(0));
        delay->open();
        delay->process(50);
        delay->setChoice(pin, pin == kMaxDelay ? 11 : kOn);
        delay->process(100);
        EXPECT_EQ(delay->output(kDelayOut)[100], 1.0f) << "pin " << pin;
    }
}

TEST_F(LineMemory, AMaxDelayChangeWhileOnMakesAFreshLineOfTheNewLength) {
    auto delay = Make(ShortLine(256));  // a whole 256-sample line: heard at once
    delay->setSignal(kAudioIn, [](int64_t clock) { return clock == 0 || clock == 60 ? 1.0f : 0.0f; });
    delay->open();
    delay->process(50);
    delay->setChoice(kMaxDelay, 10);  // 512 samples
    delay->process(400);
    const std::vector<float>& out = delay->output(kDelayOut);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[60], 0.0f);   // 256 is no longer the whole line ...
    EXPECT_EQ(out[316], 1.0f);  // ... but 256 samples of it
    EXPECT_EQ(out[256], 0.0f);  // the impulse of clock 0 went with the old line
}

TEST_F(LineMemory, SwitchingOffFreesTheLineSilencesAndSleepsAfterOneBlockSize) {
    DelaySettings settings = ShortLine(200);
    settings.feedback = 0.9f;  // echoes at 200, 400, ... while the line lives
    auto delay = Make(settings);
    delay->setSignal(kAudioIn, Impulse(0));
    delay->open();
    delay->setChoiceAt(100, kActive, kOff);     // inside the block [64, 128)
    delay->setValueAt(170, kFeedback, 0.8f);    // while off: members only
    delay->setChoiceAt(250, kMaxDelay, 10);     // takes effect at the next switch-on
    delay->setChoiceAt(300, kActive, kOn);
    delay->process(800);

    const std::vector<float>& out = delay->output(kDelayOut);
    for (size_t clock = 100; clock < out.size(); ++clock) ASSERT_EQ(out[clock], 0.0f) << clock;
    // Off at 100: 28 samples of that block, then the block from 128 completes
    // the 64; every later wake-up while off sleeps again at once.
    EXPECT_EQ(ReportsFrom(*delay, 1), (Reports{{PIN_ONE_OFF, 100}, {PIN_STREAMING, 300}}));
    EXPECT_EQ(SleepClocks(*delay), (std::vector<int64_t>{128, 170, 250}));
    EXPECT_TRUE(delay->bufferViolations().empty());

    // The fresh line is 512 samples long: 256 samples is a true delay now.
    delay->setValue(kDelayTime, WholeSamplesValue(256));
    delay->setSignal(kAudioIn, Impulse(1000));
    delay->process(600);
    EXPECT_EQ(delay->output(kDelayOut)[1000], 0.0f);
    EXPECT_EQ(delay->output(kDelayOut)[1256], 1.0f);
}

TEST_F(LineMemory, AFreshLineStartsSilentEvenWhileTheDampingHoldsTheFilter) {
    // Full damping holds the filter at the last echo, which would feed 0.5
    // into every slot of the next line if it survived the line.
    DelaySettings settings = ShortLine(10);
    settings.feedback = 0.5f;
    auto delay = Make(settings);
    delay->setSignal(kAudioIn, [](int64_t clock) { return clock == 0 || clock == 60 ? 1.0f : 0.0f; });
    delay->open();
    delay->setValueAt(11, kDamping, 1.0f);  // holds the echo of clock 10
    delay->setChoiceAt(40, kActive, kOff);
    delay->setChoiceAt(50, kActive, kOn);
    delay->setValueAt(55, kDamping, 0.0f);
    delay->setValueAt(71, kDamping, 1.0f);  // holds the echo of clock 70
    delay->setChoiceAt(200, kMaxDelay, 10);  // a resize
    delay->process(400);
    const std::vector<float>& out = delay->output(kDelayOut);
    EXPECT_EQ(out[30], 0.5f);
    for (size_t clock = 40; clock < 70; ++clock) ASSERT_EQ(out[clock], 0.0f) << clock;
    EXPECT_EQ(out[70], 1.0f);
    for (size_t clock = 80; clock < 200; ++clock) ASSERT_EQ(out[clock], 0.5f) << clock;
    for (size_t clock = 200; clock < out.size(); ++clock) ASSERT_EQ(out[clock], 0.0f) << clock;
}

TEST_F(LineMemory, NotificationsBeforeActiveIsNotifiedMakeTheLineFirst) {
    host::InstanceOptions options;
    options.send_initial_events = false;
    host::Instance delay(*m_library, options);
    delay.setChoice(kActive, kOn);  // written by the host, not yet notified
    delay.open();
    const host::Signal input = NoiseBurst(200, 3);
    delay.setSignal(kAudioIn, input);  // the only notification
    delay.process(200);
    // No Time Mode notification yet: the delay is 0 samples.
    for (int64_t clock = 0; clock < 200; ++clock)
        ASSERT_EQ(delay.output(kDelayOut)[static_cast<size_t>(clock)], input(clock)) << clock;
    EXPECT_EQ(OutputReports(delay), (Reports{{PIN_STREAMING, 0}}));
    EXPECT_TRUE(delay.bufferViolations().empty());
}

TEST_F(LineMemory, ASecondOpenDropsTheLineAndWaitsForANotification) {
    auto delay = Open(ShortLine(10));
    delay->process(64);
    const ProcessEntry running = delay->record()->process_entry;
    delay->dispatch(DISPATCH_OPEN);
    EXPECT_NE(delay->record()->process_entry, running);
    delay->process(64);  // touches nothing
    const host::Signal input = NoiseBurst(64, 8);
    delay->setSignal(kAudioIn, input);
    delay->process(64);
    for (int64_t clock = 128; clock < 192; ++clock)  // the factor starts at 0 again
        ASSERT_EQ(delay->output(kDelayOut)[static_cast<size_t>(clock)], input(clock)) << clock;
    EXPECT_TRUE(delay->bufferViolations().empty());
}

// The idle routines need no line: a second open leaves them in place, so the
// output stays as it was reported and the host keeps hearing sleep requests.
TEST_F(LineMemory, ASecondOpenKeepsTheIdleRoutines) {
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "switched off");
        DelaySettings settings = ShortLine(10);
        settings.sleep_mode = kOn;
        settings.honour_sleep = false;
        auto delay = Open(settings);
        if (!settled) delay->setChoiceAt(64, kActive, kOff);
        delay->process(settled ? 13000 : 128);  // a quarter second and 10 samples settle it
        const ProcessEntry idle = delay->record()->process_entry;
        ASSERT_FALSE(SleepClocks(*delay).empty());
        delay->clearCalls();
        delay->dispatch(DISPATCH_OPEN);
        EXPECT_EQ(delay->record()->process_entry, idle);
        EXPECT_TRUE(delay->callsOf(HOST_PROCESS_CHANGED).empty());
        float* out = delay->buffer(kDelayOut);
        std::fill(out, out + 64, 7.0f);
        delay->process(128);
        EXPECT_EQ(SleepClocks(*delay).size(), 2u);
        const std::vector<float>& written = delay->output(kDelayOut);
        for (size_t k = written.size() - 128; k < written.size(); ++k) ASSERT_EQ(written[k], 0.0f) << k;
        EXPECT_TRUE(delay->bufferViolations().empty());
    }
}

// A build of the library whose allocator refuses lines above 65536 samples.
class ScarceMemory : public ::testing::Test {
protected:
    void SetUp() override {
        m_library = testing_support::LoadModule("delay_damp_scarce_memory");
        ASSERT_TRUE(m_library);
    }
    std::unique_ptr<host::ModuleLibrary> m_library;
};

TEST_F(ScarceMemory, WithoutALineTheModuleIsSilentSettledAndKeepsItsSettings) {
    host::InstanceOptions options;
    options.sample_rate = 48000.0f;
    options.block_size = 64;
    host::Instance delay(*m_library, options);
    delay.setChoice(kActive, kOn);
    delay.setChoice(kMode, kStaticTime);
    delay.setChoice(kTimeMode, kSamples);
    delay.setChoice(kMaxDelay, 2);  // 131072 samples: refused
    delay.setValue(kDelayTime, WholeSamplesValue(100));
    delay.setValue(kFeedback, 0.5f);
    delay.setSignal(kAudioIn, [](int64_t clock) { return clock == 250 || clock == 600 ? 1.0f : 0.0f; });
    delay.open();
    delay.setChoiceAt(200, kMaxDelay, 11);  // 256 samples fit
    delay.setChoiceAt(400, kMaxDelay, 0);   // refused again
    delay.setChoiceAt(500, kMaxDelay, 10);  // 512 samples fit
    delay.process(900);

    const std::vector<float>& out = delay.output(kDelayOut);
    for (int64_t clock = 0; clock < 200; ++clock) ASSERT_EQ(out[static_cast<size_t>(clock)], 0.0f) << clock;
    for (const auto& [status, clock] : OutputReports(delay))
        if (clock == 0) {
            EXPECT_EQ(status, PIN_ONE_OFF);
        }
    EXPECT_EQ(out[350], 1.0f);
    for (int64_t clock = 400; clock < 500; ++clock) ASSERT_EQ(out[static_cast<size_t>(clock)], 0.0f) << clock;
    // Time and feedback survived the refusals.
    EXPECT_EQ(out[700], 1.0f);
    EXPECT_EQ(out[800], 0.5f);
    EXPECT_EQ(ReportsFrom(delay, 1), (Reports{{PIN_STREAMING, 200}, {PIN_ONE_OFF, 400}, {PIN_STREAMING, 500}}));
    // One block size of silence after each refusal: 448 is 48 + 16 samples after 400.
    EXPECT_EQ(SleepClocks(delay), (std::vector<int64_t>{0, 448}));
    EXPECT_TRUE(delay.bufferViolations().empty());
}

}  // namespace
}  // namespace delay_test
