// Calls a conforming host never makes, made anyway: empty and negative
// processing calls, fewer pins than described or no callback at all, and
// sample rates that are no positive finite number or absurdly small or
// large. The oscillator must stay inside its buffers and tables, leave the
// library-wide data of other instances alone, and keep producing sound values.
#include <climits>
#include <cmath>

#include "hostile_rates.h"
#include "osc_fixture.h"
#include "raw_host.h"

using namespace osc_test;

namespace {

using Settings = std::function<void(host::Instance&)>;

float Held(int64_t) { return 0.5f; }
float SyncAt20(int64_t clock) { return clock % 64 == 20 ? 1.0f : -1.0f; }

struct Routine {
    const char* name;
    Settings setup;
};

// One setting per processing routine of the module.
const Routine kEveryRoutine[] = {
    {"BlockAccurate", [](host::Instance&) {}},
    {"Realtime", [](host::Instance& o) { o.setSignal(kRootPitch, Held); }},
    {"RealtimePhase", [](host::Instance& o) { o.setSignal(kRootPitch, Held), o.setSignal(PhasePw(1), Held); }},
    {"SyncExactOct", [](host::Instance& o) { o.setSignal(kSync, SyncAt20); }},
    {"SyncExactLinear",
     [](host::Instance& o) { o.setSignal(kSync, SyncAt20), o.setChoice(kPitchMode, 1), o.setValue(kRootPitch, 0.044f); }},
    {"SyncSimple", [](host::Instance& o) { o.setSignal(kSync, SyncAt20), o.setChoice(kSyncAccuracy, 0); }},
    {"Hold", [](host::Instance& o) { o.setChoice(kHold, 1); }},
    {"Silence", [](host::Instance& o) { o.setChoice(kActive, 0); }},
};

std::unique_ptr<host::Instance> RampOscillator(const Settings& setup) {
    OscOptions options;
    options.tables = RampProbe().set();
    auto osc = MakeOscillator(OscLibrary(), options);
    osc->setChoice(kActiveWaves, 2);
    osc->setValue(Level(2), 0.5f);
    osc->setChoice(Waveform(2), 11);  // a pulse wave besides the plain one
    osc->setValue(PhasePw(2), Volts(2.5));
    setup(*osc);
    return osc;
}

}  // namespace

// A call of no samples, at the block's end or far beyond the buffers, and a
// negative count down to INT_MIN: every routine returns before it reads or
// writes anything and asks nothing of the host; what follows sounds as if
// the call had never come.
TEST(HostileHost, EmptyAndNegativeCallsDoNothingInEveryRoutine) {
    struct Call {
        int32_t start;  // after whole blocks of 64: 64 is the block's end
        int32_t count;
    } const calls[] = {{64, 0}, {64 + 64 * 4096, 0}, {64, -1}, {64, -63}, {64, INT_MIN}};
    for (const Routine& routine : kEveryRoutine) {
        SCOPED_TRACE(routine.name);
        auto expected = RampOscillator(routine.setup);
        auto probed = RampOscillator(routine.setup);
        expected->open();
        probed->open();
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << "call at " << call.start << " for " << call.count);
            expected->process(64);
            probed->process(64);
            probed->clearCalls();
            probed->processCall(call.start, call.count);
            EXPECT_TRUE(probed->calls().empty());
        }
        expected->process(128);
        probed->process(128);
        EXPECT_EQ(probed->output(kWaveOut), expected->output(kWaveOut));
        EXPECT_TRUE(probed->bufferViolations().empty()) << probed->bufferViolations().front();
    }
}

// Fewer pins than the 38 described (the link among the missing), a count of
// 0 or below, or no callback at all: the module takes only the pins that
// exist, so it has no link, stays idle, reports nothing and never writes.
// With all its pins (or more) the same host hears it play.
TEST(HostileHost, FewerPinsOrNoCallbackLeaveTheModuleIdle) {
    for (int32_t pin_count : {40, 38, 37, 7, 6, 1, 0, -3, INT_MIN}) {
        for (bool callback : {true, false}) {
            if (!callback && pin_count != 37) continue;  // without a callback the count is 0 anyway
            SCOPED_TRACE(testing::Message() << "pin count " << pin_count << (callback ? "" : ", no callback"));
            testing_support::RawHost host(OscLibrary(), callback);
            ASSERT_NE(host.record(), nullptr);
            host.pin_count = pin_count;
            testing_support::RawHost::Values values;
            values.fill = [](int32_t pin) { return pin == kWaveOut ? 7.0f : 0.1f; };
            values.choice = [](int32_t pin) { return static_cast<int16_t>(pin == kActive ? 1 : 0); };
            values.address = RampProbe().set();
            host.describeAndBind(kLink + 1, 64, values);
            host.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, 64);
            host.open();
            for (int32_t pin = 0; pin <= kLink; ++pin) host.sendStatus(pin, PIN_ONE_OFF);
            host.process(0, 64);
            const bool plays = callback && pin_count >= 38;
            EXPECT_EQ(host.asked(HOST_SET_PIN_STATUS), plays);
            EXPECT_EQ(host.asked(HOST_PROCESS_CHANGED), plays);
            EXPECT_EQ(host.buffer(kWaveOut)[63] == 7.0f, !plays);
            EXPECT_EQ(host.close(), 1);
        }
    }
}

// An open at a rate that is no positive finite number rebuilds nothing that
// other instances of the library read: an instance already running keeps its
// pitch in every mode, and the new one runs at the library's rate (44100 Hz
// when no instance has opened at a valid rate yet).
TEST(HostileHost, RatesThatAreNoPositiveFiniteNumberKeepTheLibraryRate) {
    const double tuning = 10.0 * static_cast<double>(Volts(1.0));  // "Tuning 1" at its default
    const PitchFormulas at_44100(44100.0f);
    const PitchFormulas at_48000(48000.0f);
    for (float rate : host::RatesThatAreNoRate()) {
        SCOPED_TRACE(rate);
        FreshLibrary library;
        auto open_at = [&](float sample_rate) {
            OscOptions options;
            options.sample_rate = sample_rate;
            options.tables = RampProbe().set();
            auto osc = MakeOscillator(*library, options);
            osc->setValue(kDriftDepth, Volts(10.0));  // drift periods from the rate too
            osc->setChoice(kDriftRate, 0);
            osc->open();
            osc->setValue(kDriftDepth, 0.0f);  // ... but no detuning to measure
            return osc;
        };
        auto first = open_at(rate);
        first->process(256);
        EXPECT_TRUE(MatchesPhases(first->output(kWaveOut), AccumulatedPhases(0.0, 256, [&](size_t) {
                                      return at_44100.IncrementNearest(0.5f) * tuning;
                                  })));

        auto running = open_at(48000.0f);
        running->process(256);
        auto late = open_at(rate);
        running->setValue(kRootPitch, 0.5f);  // looks the increment up again
        running->process(256);
        running->setChoice(kPitchMode, 1);    // and takes the "Khz" scale
        running->setValue(kRootPitch, 0.044f);  // 440 Hz
        running->process(256);
        late->process(256);
        const double oct = at_48000.IncrementNearest(0.5f) * tuning;
        const double khz = static_cast<double>(0.044f) * at_48000.khz_scale() * tuning;
        EXPECT_TRUE(MatchesPhases(running->output(kWaveOut), AccumulatedPhases(0.0, 768, [&](size_t k) {
                                      return k < 512 ? oct : khz;
                                  })));
        EXPECT_TRUE(MatchesPhases(late->output(kWaveOut), AccumulatedPhases(0.0, 256, [&](size_t) { return oct; })));
    }
}

// Valid but extreme rates, from 1 Hz to the largest float, with the drift
// running at every rate entry: every count the rate sets stays in range and
// the output stays finite.
TEST(HostileHost, TinyAndHugeRatesKeepEveryCountInRange) {
    FreshLibrary library;
    for (float rate : host::AbsurdRates()) {
        for (int32_t entry = 0; entry < 15; ++entry) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, rate entry " << entry);
            OscOptions options;
            options.sample_rate = rate;
            options.tables = RampProbe().set();
            auto osc = MakeOscillator(*library, options);
            osc->setValue(kDriftDepth, Volts(10.0));
            osc->setChoice(kDriftRate, entry);
            osc->setSignal(kRootPitch, [](int64_t clock) { return clock % 2 == 0 ? 0.5f : 3.5f; });
            osc->open();
            osc->process(192);
            EXPECT_TRUE(AllFinite(osc->output(kWaveOut)));
            EXPECT_TRUE(osc->bufferViolations().empty());
        }
    }
}
