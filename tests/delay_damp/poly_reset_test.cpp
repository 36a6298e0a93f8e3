// The poly reset: a gate that clears the line when a voice restarts, every
// time with Mono Mode off, only the first time after each Restart with it on.
#include "delay_fixture.h"

namespace delay_test {
namespace {

constexpr int64_t kDelaySamples = 20;

class PolyReset : public DelayTest {
protected:
    // An impulse at clock 0 that a 20-sample delay plays at clock 20.
    std::unique_ptr<host::Instance> OpenWithImpulse(int32_t mono_mode) {
        DelaySettings settings;
        settings.mono_mode = mono_mode;
        settings.delay_time = WholeSamplesValue(kDelaySamples);
        auto delay = Make(settings);
        delay->setSignal(kAudioIn, [](int64_t clock) { return clock % 100 == 0 ? 1.0f : 0.0f; });
        delay->open();
        return delay;
    }
    // Whether the impulse written at `clock` was heard 20 samples later.
    static bool Heard(const host::Instance& delay, int64_t clock) {
        return delay.output(kDelayOut).at(static_cast<size_t>(clock + kDelaySamples)) == 1.0f;
    }
};

TEST_F(PolyReset, WithMonoModeOffEveryPositiveGateClearsTheLine) {
    struct Case {
        float gate;
        bool clears;
    } cases[] = {{1.0f, true}, {1e-30f, true}, {0.0f, false}, {-0.5f, false}};
    for (const Case& c : cases) {
        auto delay = OpenWithImpulse(0);
        delay->process(10);
        delay->setValue(kGate, c.gate);  // at 10
        delay->process(100);
        delay->setValue(kGate, 0.0f);
        delay->process(10);
        delay->setValue(kGate, c.gate);  // at 120, again
        delay->process(100);
        EXPECT_EQ(Heard(*delay, 0), !c.clears) << c.gate;
        EXPECT_EQ(Heard(*delay, 100), !c.clears) << c.gate;
        EXPECT_TRUE(delay->bufferViolations().empty());
    }
}

TEST_F(PolyReset, WithMonoModeOnOnlyTheFirstGateAfterARestartClears) {
    auto delay = OpenWithImpulse(1);
    delay->process(10);
    delay->setValue(kGate, 1.0f);  // not armed since the open: kept
    delay->process(100);
    delay->dispatch(DISPATCH_RESTART);
    delay->setValue(kGate, 0.0f);
    delay->process(10);
    delay->setValue(kGate, 1.0f);  // first after the Restart: clears
    delay->process(90);
    delay->setValue(kGate, 0.0f);
    delay->process(10);
    delay->setValue(kGate, 1.0f);  // second: kept
    delay->process(100);
    EXPECT_TRUE(Heard(*delay, 0));
    EXPECT_FALSE(Heard(*delay, 100));
    EXPECT_TRUE(Heard(*delay, 200));
}

TEST_F(PolyReset, ARestartWithMonoModeOffArmsNothing) {
    auto delay = OpenWithImpulse(0);
    delay->process(10);
    delay->dispatch(DISPATCH_RESTART);  // mono mode off: nothing to arm
    delay->setChoice(kMonoMode, 1);
    delay->setValue(kGate, 1.0f);  // at 10: mono mode on, but not armed
    delay->process(100);
    EXPECT_TRUE(Heard(*delay, 0));
}

TEST_F(PolyReset, ASecondOpenDisarmsTheMonoTracker) {
    auto delay = OpenWithImpulse(1);
    delay->process(10);
    delay->dispatch(DISPATCH_RESTART);  // armed ...
    delay->dispatch(DISPATCH_OPEN);     // ... and no longer
    // Time factor and mono mode start afresh at an open, until notified.
    delay->setChoice(kTimeMode, kSamples);
    delay->setChoice(kMonoMode, 1);
    delay->process(100);
    delay->setValue(kGate, 1.0f);  // at 110
    delay->process(100);
    EXPECT_TRUE(Heard(*delay, 100));
    EXPECT_TRUE(delay->bufferViolations().empty());
}

TEST_F(PolyReset, AGateWhileOffOnlyDisarmsTheMonoTracker) {
    for (bool gate_while_off : {false, true}) {
        auto delay = OpenWithImpulse(1);
        delay->process(20);
        delay->dispatch(DISPATCH_RESTART);  // armed
        delay->setChoice(kActive, kOff);
        delay->process(10);
        delay->clearCalls();
        if (gate_while_off) delay->setValue(kGate, 1.0f);  // at 30
        delay->process(10);
        EXPECT_TRUE(OutputReports(*delay).empty());  // nothing else happens while off
        delay->setValue(kGate, 0.0f);
        delay->setChoice(kActive, kOn);  // at 40
        delay->process(70);
        delay->setValue(kGate, 1.0f);  // at 110: clears only if still armed
        delay->process(100);
        EXPECT_EQ(Heard(*delay, 100), gate_while_off) << gate_while_off;
    }
}

TEST_F(PolyReset, TheGateClearsTheFilterButNotTheWritePositionAndReportsNothing) {
    // Full damping holds the filter at the echo heard at clock 20, so the
    // line fills with half of it: until the gate clears line and filter.
    DelaySettings settings;
    settings.delay_time = WholeSamplesValue(kDelaySamples);
    settings.feedback = 0.5f;
    auto delay = Make(settings);
    delay->setSignal(kAudioIn, [](int64_t clock) { return clock == 0 || clock == 55 ? 1.0f : 0.0f; });
    delay->setValueAt(21, kDamping, 1.0f);
    delay->open();
    delay->process(50);
    const ProcessEntry routine = delay->record()->process_entry;
    delay->clearCalls();
    delay->setValue(kGate, 1.0f);  // at 50
    delay->process(100);
    const std::vector<float>& out = delay->output(kDelayOut);
    EXPECT_EQ(out[45], 0.5f);
    EXPECT_EQ(out[70], 0.0f);    // cleared, and the filter holds 0 now
    EXPECT_EQ(out[75], 1.0f);    // written after the gate, heard on time
    EXPECT_EQ(out[95], 0.0f);    // its echo is damped away by the held 0
    EXPECT_TRUE(OutputReports(*delay).empty());
    EXPECT_TRUE(delay->callsOf(HOST_PROCESS_CHANGED).empty());
    EXPECT_EQ(delay->record()->process_entry, routine);
}

}  // namespace
}  // namespace delay_test
