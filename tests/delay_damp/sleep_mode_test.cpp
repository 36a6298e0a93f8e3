// Sleep Mode: with a silent static input the module watches its output,
// reports it settled after a quarter second plus the delay time of quiet
// blocks, then holds it and lets the host sleep until the next notification.
#include <cmath>
#include <tuple>

#include "delay_fixture.h"

namespace delay_test {
namespace {

int64_t SettleSamples(float rate, float delay_time, double factor) {
    return static_cast<int64_t>(0.25 * rate + static_cast<double>(delay_time) * factor);
}

using SleepMode = DelayTest;

TEST_F(SleepMode, SettlesAfterAQuarterSecondPlusTheDelayOfQuietBlocksAndRestartsOnANotification) {
    for (int32_t block : {1000, 1024}) {
        SCOPED_TRACE(testing::Message() << "block size " << block);
        DelaySettings settings;
        settings.block_size = block;
        settings.max_delay = 2;
        settings.mode = kModulatedTime;
        settings.time_mode = kSeconds;
        settings.delay_time = 0.1f;  // 1 V: one second
        settings.sleep_mode = kOn;
        auto delay = Make(settings);
        delay->open();
        constexpr int64_t kRestart = 75500;
        delay->setChoiceAt(kRestart, kMode, kStaticTime);
        constexpr int64_t kSamples = 140000;
        delay->process(kSamples);

        const int64_t reload = SettleSamples(48000.0f, 0.1f, SecondsFactor(48000.0f));
        ASSERT_EQ(reload, 60000);
        const std::vector<double> silence(kSamples, 0.0);
        const auto first = ExpectedSettleClock(silence, 0, reload, block, block);
        const auto again = ExpectedSettleClock(silence, kRestart, reload, block, block);
        ASSERT_TRUE(first && again);
        EXPECT_EQ(*first, (60000 + block - 1) / block * block);

        std::vector<std::pair<int32_t, int64_t>> reports;
        for (const auto& report : OutputReports(*delay))
            if (report.second > 0) reports.push_back(report);
        EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int64_t>>{
                               {PIN_ONE_OFF, *first}, {PIN_STREAMING, kRestart}, {PIN_ONE_OFF, *again}}));
        // The settled routine asks at once: nothing has set its countdown.
        EXPECT_EQ(SleepClocks(*delay), (std::vector<int64_t>{*first, *again}));
        for (float sample : delay->output(kDelayOut)) ASSERT_EQ(sample, 0.0f);
        EXPECT_TRUE(delay->bufferViolations().empty());
    }
}

TEST_F(SleepMode, TheSettleTimeTakesTheDelayTimeOfTheNotificationAlsoWhileItStreams) {
    DelaySettings settings;
    settings.block_size = 1000;
    settings.max_delay = 2;
    settings.mode = kModulatedTime;
    settings.time_mode = kSeconds;
    settings.sleep_mode = kOn;
    auto delay = Make(settings);
    // 1 V (one second) when the notifications arrive, 0.2 V after them: the
    // quiet time is a quarter second plus the delay heard at the notification.
    delay->setSignal(kDelayTime, [](int64_t clock) { return clock == 0 ? 0.1f : 0.02f; });
    delay->open();
    delay->process(70000);
    const int64_t reload = SettleSamples(48000.0f, 0.1f, SecondsFactor(48000.0f));
    ASSERT_EQ(reload, 60000);
    const auto settled = ExpectedSettleClock(std::vector<double>(70000, 0.0), 0, reload, 1000, 1000);
    ASSERT_TRUE(settled);
    EXPECT_EQ(SleepClocks(*delay), std::vector<int64_t>{*settled});
    EXPECT_TRUE(delay->bufferViolations().empty());
}

TEST_F(SleepMode, EachRoutineChangeAndItsReportComeInTheirOrder) {
    DelaySettings settings;  // on, static, no feedback, delay 0, 64-sample blocks
    settings.sleep_mode = kOn;
    auto delay = Open(settings);
    delay->process(64);
    delay->clearCalls();
    delay->setChoiceAt(64, kMode, kModulatedTime);  // on: reported moving, then the new routine
    delay->setChoiceAt(100, kActive, kOff);         // off: the silent routine, then reported settled
    delay->setChoiceAt(200, kActive, kOn);
    delay->process(13000);

    const auto settled = ExpectedSettleClock(std::vector<double>(13064, 0.0), 200, 12000, 64, 64);
    ASSERT_TRUE(settled);
    // (opcode, status, clock the report holds from or the call came at)
    using Call = std::tuple<int32_t, int32_t, int64_t>;
    std::vector<Call> calls;
    for (const host::HostCallRecord& call : delay->calls()) {
        if (call.opcode == HOST_SET_PIN_STATUS) calls.emplace_back(call.opcode, call.value, call.pointer);
        if (call.opcode == HOST_PROCESS_CHANGED) calls.emplace_back(call.opcode, 0, call.clock);
    }
    const std::vector<Call> expected = {
        {HOST_SET_PIN_STATUS, PIN_STREAMING, 64}, {HOST_PROCESS_CHANGED, 0, 64},
        {HOST_PROCESS_CHANGED, 0, 100},           {HOST_SET_PIN_STATUS, PIN_ONE_OFF, 100},
        {HOST_SET_PIN_STATUS, PIN_STREAMING, 200}, {HOST_PROCESS_CHANGED, 0, 200},
        // From inside the last quiet block: the settled routine, then the
        // report from the block that follows.
        {HOST_PROCESS_CHANGED, 0, *settled - 64}, {HOST_SET_PIN_STATUS, PIN_ONE_OFF, *settled},
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(SleepMode, OutputBeyondTheThresholdRestartsTheCount) {
    struct Case {
        float height;
        float feedback;
    } cases[] = {{1e-13f, 0.0f}, {5e-15f, 0.0f}, {NAN, 0.0f}, {1.0f, 0.5f}};
    constexpr int32_t kBlock = 64;
    constexpr int64_t kDelaySamples = 500;
    constexpr int64_t kSamples = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "impulse " << c.height << ", feedback " << c.feedback);
        DelaySettings settings;
        settings.block_size = kBlock;
        settings.max_delay = 9;  // 1024 samples
        settings.delay_time = WholeSamplesValue(kDelaySamples);
        settings.feedback = c.feedback;
        settings.sleep_mode = kOn;
        auto delay = Make(settings);
        delay->setSignal(kAudioIn, Impulse(0, c.height));
        delay->open();
        delay->setValueAt(1, kAudioIn, 0.0f);  // silent and static from here: the watch starts
        delay->process(kSamples);

        ReferenceDelay line(1024);
        std::vector<double> expected;
        for (int64_t clock = 0; clock < kSamples; ++clock)
            expected.push_back(line.Step(clock == 0 ? c.height : 0.0,
                                         {static_cast<double>(kDelaySamples), false, c.feedback != 0.0f, c.feedback, 0.0}));
        const int64_t reload = SettleSamples(48000.0f, settings.delay_time, 10.0);
        const auto settled = ExpectedSettleClock(expected, 1, reload, kBlock, kBlock);
        ASSERT_TRUE(settled);
        if (c.height == 1e-13f || c.feedback != 0.0f) {
            EXPECT_GT(*settled, reload + 500);  // the echoes count
        }

        const auto reports = OutputReports(*delay);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), std::make_pair(static_cast<int32_t>(PIN_ONE_OFF), *settled));
        EXPECT_EQ(SleepClocks(*delay), std::vector<int64_t>{*settled});
    }
}

TEST_F(SleepMode, OnlyASilentStaticInputWithSleepModeOnSettles) {
    struct Case {
        int32_t sleep_mode;
        bool streams;
        float audio;
        bool settles;
    } cases[] = {{kOn, false, 0.0f, true}, {kOff, false, 0.0f, false}, {kOn, false, 0.05f, false},
                 {kOn, true, 0.0f, false}};
    for (const Case& c : cases) {
        DelaySettings settings;
        settings.delay_time = WholeSamplesValue(100);
        settings.sleep_mode = c.sleep_mode;
        settings.audio = c.audio;
        auto delay = Make(settings);
        if (c.streams) delay->setSignal(kAudioIn, [](int64_t) { return 0.0f; });
        delay->open();
        delay->process(20000);  // the settle time is 12100 samples
        EXPECT_EQ(!SleepClocks(*delay).empty(), c.settles) << c.sleep_mode << " " << c.streams << " " << c.audio;
    }
}

TEST_F(SleepMode, ShorterHostBlocksThanAtOpenAreCountedByWhatWasRead) {
    host::InstanceOptions options;
    options.block_size = 64;  // the host's buffers
    options.send_rate_and_block = false;
    host::Instance delay(*m_library, options);
    delay.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    delay.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, 1024);  // promised at open, never delivered
    delay.setChoice(kActive, kOn);
    delay.setChoice(kTimeMode, kSamples);
    delay.setChoice(kSleepMode, kOn);
    delay.setValue(kDelayTime, WholeSamplesValue(100));
    delay.open();
    delay.process(20000);
    const int64_t reload = SettleSamples(48000.0f, WholeSamplesValue(100), 10.0);
    const auto settled = ExpectedSettleClock(std::vector<double>(20000, 0.0), 0, reload, 64, 64);
    ASSERT_TRUE(settled);
    EXPECT_EQ(SleepClocks(delay), std::vector<int64_t>{*settled});
    EXPECT_TRUE(delay.bufferViolations().empty());
}

// Blocks cut by events that change nothing (gates of 0 V) count as much as
// whole blocks: the output is reported settled and the host first asked to
// sleep at the same clock. Also when the host's blocks are shorter than the
// block size it sent at open.
TEST_F(SleepMode, BlocksCutByEventsSettleAtTheClockOfWholeBlocks) {
    struct Cuts {
        const char* what;
        std::vector<int32_t> offsets;  // where each block is cut
    } const cuts[] = {{"whole blocks", {}}, {"halves", {32}}, {"first and last sample", {1, 63}},
                      {"uneven", {5, 6, 40}}};
    for (bool shrunk : {false, true}) {
        std::vector<std::pair<int32_t, int64_t>> whole_reports;
        for (const Cuts& c : cuts) {
            SCOPED_TRACE(testing::Message() << c.what << (shrunk ? ", blocks shorter than sent at open" : ""));
            host::InstanceOptions options;
            options.sample_rate = 48000.0f;
            options.block_size = 64;  // the host's buffers and blocks
            options.send_rate_and_block = false;
            host::Instance delay(*m_library, options);
            delay.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
            delay.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, shrunk ? 1024 : 64);
            delay.setChoice(kActive, kOn);
            delay.setChoice(kMode, kStaticTime);
            delay.setChoice(kTimeMode, kSamples);
            delay.setChoice(kMaxDelay, 11);
            delay.setChoice(kSleepMode, kOn);
            delay.setValue(kDelayTime, WholeSamplesValue(100));  // settles after 12100 quiet samples
            delay.open();
            for (int64_t block = 0; block < 200; ++block)
                for (int32_t offset : c.offsets) delay.setValueAt(block * 64 + offset, kGate, 0.0f);
            delay.process(64 * 200);

            const auto settled = ExpectedSettleClock(std::vector<double>(64 * 200, 0.0), 0, 12100, 64, 64);
            ASSERT_TRUE(settled);
            EXPECT_EQ(OutputReports(delay).back(), std::make_pair(static_cast<int32_t>(PIN_ONE_OFF), *settled));
            ASSERT_FALSE(SleepClocks(delay).empty());
            EXPECT_EQ(SleepClocks(delay).front(), *settled);  // each gate wakes it, and it asks again
            for (float sample : delay.output(kDelayOut)) ASSERT_EQ(sample, 0.0f);
            EXPECT_TRUE(delay.bufferViolations().empty());
            if (c.offsets.empty())
                whole_reports = OutputReports(delay);
            else
                EXPECT_EQ(OutputReports(delay), whole_reports);
        }
    }
}

TEST_F(SleepMode, TheSettledRoutineFinishesTheCountdownASwitchOffStarted) {
    DelaySettings settings;  // on, no delay, 64-sample blocks
    settings.sleep_mode = kOn;
    auto delay = Open(settings);
    delay->setChoiceAt(64, kActive, kOff);  // 64 samples to go before sleeping ...
    delay->setChoiceAt(65, kActive, kOn);   // ... 63 of them left when it comes back on
    const auto settled = ExpectedSettleClock(std::vector<double>(13000, 0.0), 65, 12000, 64, 64);
    ASSERT_TRUE(settled);
    // Gates that change nothing but cut the first settled blocks: 1 and 9
    // samples leave 53 of the countdown, so the third call asks to sleep.
    delay->setValueAt(*settled + 1, kGate, 0.0f);
    delay->setValueAt(*settled + 10, kGate, 0.0f);
    delay->process(*settled + 64);
    EXPECT_EQ(SleepClocks(*delay), std::vector<int64_t>{*settled + 10});
    EXPECT_EQ(OutputReports(*delay).back(), std::make_pair(static_cast<int32_t>(PIN_ONE_OFF), *settled));
}

TEST_F(SleepMode, AHostThatKeepsCallingHearsTheLevelAndASleepRequestEveryBlock) {
    DelaySettings settings;
    settings.block_size = 1000;
    settings.sleep_mode = kOn;
    settings.honour_sleep = false;
    auto delay = Open(settings);  // delay 0: settles after 12000 samples
    delay->process(15000);
    EXPECT_EQ(SleepClocks(*delay), (std::vector<int64_t>{12000, 13000, 14000}));
    delay->clearCalls();
    delay->processCall(delay->clock() - 14000, 0);  // an empty call counts nothing, asks nothing
    EXPECT_TRUE(delay->calls().empty());
    for (float sample : delay->output(kDelayOut)) ASSERT_EQ(sample, 0.0f);
    EXPECT_TRUE(delay->bufferViolations().empty());
}

}  // namespace
}  // namespace delay_test
