// The delay line: its seven main routines, the settled routine, the module
// settled, and its feedback tail and very low levels against normal audio.
#include "module_benches.h"
#include "module_tasks.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr int32_t kStaticTime = 0;     // "Mode"
constexpr int32_t kModulatedTime = 1;
constexpr int32_t kMilliseconds = 1;   // "Time Mode": the Delay_Time volts are milliseconds
constexpr double kDelayMs = 20.0;      // static delay time: 882 samples at 44.1 kHz
constexpr double kFeedbackVolts = 4.5;
constexpr double kDampingVolts = 3.0;

ModuleCase Delay(int32_t mode) {
    ModuleCase delay("delay_damp");
    delay.choice("Active", 1).choice("Mode", mode).choice("Time Mode", kMilliseconds);
    return delay;
}

// The tail and low-level cases need a ring long enough for the feedback to
// die away between bursts: 1.5 s.
constexpr int32_t kTailRingSamples = 65536;
constexpr double kDenormalScale = 1e-39;

// ProcessModulated with short delays (4 ms to 6 ms) and feedback near 0.65,
// so a burst decays through many passes within one ring.
ModuleCase TailCase(Ring audio) {
    return Delay(kModulatedTime)
        .stream("Audio_In", std::move(audio))
        .stream("Delay_Time", Sweep(Volts(4.0), Volts(6.0), 8, kTailRingSamples))
        .stream("Fbk +/-10", Sweep(Volts(6.0), Volts(7.0), 2, kTailRingSamples))
        .stream("Damping 0-10", Sweep(Volts(3.0), Volts(5.0), 4, kTailRingSamples))
        .warmup(2 * kTailRingSamples);
}

}  // namespace

void AddDelayCases() {
    const std::string limit = limit::kDelayLine;
    AddRoutineTask("delay_damp/modulated", Role::kRoutine, limit, [] {
        return Delay(kModulatedTime)
            .stream("Audio_In", AudioNoise())
            .stream("Delay_Time", DelayTimeSweep())
            .stream("Fbk +/-10", FeedbackSweep())
            .stream("Damping 0-10", DampingSweep());
    });
    AddRoutineTask("delay_damp/modulated-time", Role::kRoutine, limit, [] {
        return Delay(kModulatedTime)
            .stream("Audio_In", AudioNoise())
            .stream("Delay_Time", DelayTimeSweep())
            .volts("Fbk +/-10", kFeedbackVolts)
            .volts("Damping 0-10", kDampingVolts);
    });
    AddRoutineTask("delay_damp/modulated-time-dry", Role::kRoutine, limit, [] {
        return Delay(kModulatedTime).stream("Audio_In", AudioNoise()).stream("Delay_Time", DelayTimeSweep());
    });
    AddRoutineTask("delay_damp/modulated-fixed", Role::kRoutine, limit, [] {
        return Delay(kModulatedTime)
            .stream("Audio_In", AudioNoise())
            .volts("Delay_Time", kDelayMs)
            .volts("Fbk +/-10", kFeedbackVolts)
            .volts("Damping 0-10", kDampingVolts);
    });
    AddRoutineTask("delay_damp/modulated-fixed-dry", Role::kRoutine, limit, [] {
        return Delay(kModulatedTime).stream("Audio_In", AudioNoise()).volts("Delay_Time", kDelayMs);
    });
    AddRoutineTask("delay_damp/static-time", Role::kRoutine, limit, [] {
        return Delay(kStaticTime)
            .stream("Audio_In", AudioNoise())
            .volts("Delay_Time", kDelayMs)
            .stream("Fbk +/-10", FeedbackSweep())
            .stream("Damping 0-10", DampingSweep());
    });
    AddRoutineTask("delay_damp/static-time-dry", Role::kRoutine, limit, [] {
        return Delay(kStaticTime).stream("Audio_In", AudioNoise()).volts("Delay_Time", kDelayMs);
    });

    // Sleep Mode on and silence in: after a quarter second plus the delay the
    // module finds its output settled and switches to its settled routine.
    const auto settled = [] {
        return Delay(kModulatedTime)
            .choice("Sleep Mode", 1)
            .volts("Audio_In", 0.0)
            .volts("Delay_Time", kDelayMs)
            .volts("Fbk +/-10", kFeedbackVolts)
            .warmup(22050);
    };
    AddRoutineTask("delay_damp/settled", Role::kRoutine, limit, settled);
    AddIdleTasks("delay_damp", settled);

    AddRoutineTask("delay_damp/denormal/normal", Role::kDenormal, limit, [] { return TailCase(AudioNoise(kTailRingSamples)); });
    // A 10 ms burst, then the feedback tail dying away for the rest of the ring.
    AddRoutineTask("delay_damp/denormal/tail", Role::kDenormal, limit,
                   [] { return TailCase(Burst(0.5f, 441, 0x2468ACEu, kTailRingSamples)); });
    AddRoutineTask("delay_damp/denormal/low", Role::kDenormal, limit,
                   [] { return TailCase(Scaled(AudioNoise(kTailRingSamples), kDenormalScale)); });
}

namespace {

std::vector<Goal> ModuleGoals() {
    return {
        {"Delay, modulated time, streaming feedback and damping", "at most 5 x its limit", 5.0, true,
         WorstOverLimit("delay_damp/modulated", limit::kDelayLine)},
        {"Delay, modulated time, streaming feedback and damping", "at least 2 x faster than STK DelayL + OnePole",
         2.0, false, SpeedupOverPeers("delay_damp/modulated", {peer::kStkDelayLOnePole})},
        {"Delay, static time, dry", "at most 2 x its limit", 2.0, true,
         WorstOverLimit("delay_damp/static-time-dry", limit::kDelayLine)},
        {"Delay, feedback tail and denormal input", "at most 1.3 x normal audio", 1.3, true,
         WorstDenormal("delay_damp")},
    };
}

const bool kRegistered = RegisterModuleBench({"delay_damp", AddDelayCases, ModuleGoals});

}  // namespace

}  // namespace bench
