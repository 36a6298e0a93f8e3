// The oscillator: its rendering routines with one and four waves, pulse,
// noise and sync, HOLD, the oscillator settled, and its waves at denormal
// levels against normal ones.
#include "module_benches.h"
#include "module_tasks.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr int32_t kSine = 0;  // "Waveform" list values
constexpr int32_t kSaw = 1;
constexpr int32_t kPulseSaw = 11;
constexpr int32_t kNoise = 255;
constexpr int32_t kBlockAccurate = 0;  // "Pitch/Tuning Mod Accuracy": Low
constexpr int32_t kRealtime = 1;       // High
constexpr double kDenormalScale = 1e-39;

const std::string kWaveform[] = {"Waveform 1", "Waveform 2", "Waveform 3", "Waveform 4"};
const std::string kLevel[] = {"Level 1", "Level 2", "Level 3", "Level 4"};
const std::string kPhase[] = {"Phase/PW 1", "Phase/PW 2", "Phase/PW 3", "Phase/PW 4"};

// Active, linked to the host's wavetables, root pitch sweeping in "Oct"
// mode; `waves` waves of `waveform` at full level (tunings 1, 2, 3, 4 by
// default), harmonics thinned below 20 kHz (system "A", the defaults).
ModuleCase Oscillator(int32_t accuracy, int32_t waves, int32_t waveform) {
    ModuleCase oscillator("multi_osc");
    oscillator.choice("Active", 1)
        .choice("Pitch/Tuning Mod Accuracy", accuracy)
        .choice("# Active Waves", waves)
        .stream("Root Pitch", RootPitchSweep());
    for (int32_t wave = 0; wave < waves; ++wave) {
        oscillator.choice(kWaveform[wave], waveform);
        if (wave > 0) oscillator.volts(kLevel[wave], 10.0);  // only "Level 1" defaults to 10 V
    }
    return oscillator;
}

// Every level streaming: a slow swell, at normal or denormal size.
ModuleCase StreamingLevels(ModuleCase oscillator, int32_t waves, double scale) {
    const Ring swell = Sweep(Volts(5.0), Volts(10.0), 1);
    for (int32_t wave = 0; wave < waves; ++wave) oscillator.stream(kLevel[wave], scale == 1.0 ? swell : Scaled(swell, scale));
    return oscillator;
}

}  // namespace

void AddOscillatorCases() {
    const std::string limit = limit::kOneOut;
    AddRoutineTask("multi_osc/block-accurate/1-saw", Role::kRoutine, limit, [] { return Oscillator(kBlockAccurate, 1, kSaw); });
    AddRoutineTask("multi_osc/block-accurate/1-sine", Role::kRoutine, limit,
                   [] { return Oscillator(kBlockAccurate, 1, kSine); });
    AddRoutineTask("multi_osc/block-accurate/1-pulse-saw", Role::kRoutine, limit,
                   [] { return Oscillator(kBlockAccurate, 1, kPulseSaw).volts("Phase/PW 1", 3.0); });
    AddRoutineTask("multi_osc/block-accurate/noise", Role::kRoutine, limit,
                   [] { return Oscillator(kBlockAccurate, 1, kNoise); });
    AddRoutineTask("multi_osc/block-accurate/4-saws", Role::kRoutine, limit,
                   [] { return Oscillator(kBlockAccurate, 4, kSaw); });
    AddRoutineTask("multi_osc/realtime/1-saw", Role::kRoutine, limit, [] { return Oscillator(kRealtime, 1, kSaw); });
    AddRoutineTask("multi_osc/realtime/4-saws", Role::kRoutine, limit, [] { return Oscillator(kRealtime, 4, kSaw); });
    AddRoutineTask("multi_osc/realtime-phase/4-saws", Role::kRoutine, limit, [] {
        ModuleCase oscillator = Oscillator(kRealtime, 4, kSaw);
        for (int32_t wave = 0; wave < 4; ++wave) oscillator.stream(kPhase[wave], Sweep(Volts(0.0), Volts(5.0), wave + 1));
        return oscillator;
    });
    // Hard sync to a 110 Hz sine ("Sync Accuracy" High, the default): the
    // block is cut at every rising edge.
    AddRoutineTask("multi_osc/sync-exact/1-saw", Role::kRoutine, limit, [] {
        return Oscillator(kBlockAccurate, 1, kSaw).stream("Sync", Sweep(Volts(-5.0), Volts(5.0), 41));
    });
    const auto hold = [] { return Oscillator(kBlockAccurate, 1, kSaw).choice("HOLD: On/Off", 1); };
    AddRoutineTask("multi_osc/hold", Role::kRoutine, limit, hold);
    AddIdleTasks("multi_osc", hold);

    for (int32_t waves : {1, 4}) {
        const int32_t accuracy = waves == 1 ? kBlockAccurate : kRealtime;
        const std::string routine = waves == 1 ? "block-accurate-1-saw" : "realtime-4-saws";
        AddRoutineTask("multi_osc/denormal/" + routine + "/normal", Role::kDenormal, limit,
                       [=] { return StreamingLevels(Oscillator(accuracy, waves, kSaw), waves, 1.0); });
        AddRoutineTask("multi_osc/denormal/" + routine + "/low", Role::kDenormal, limit,
                       [=] { return StreamingLevels(Oscillator(accuracy, waves, kSaw), waves, kDenormalScale); });
    }
}

namespace {

std::vector<Goal> ModuleGoals() {
    return {
        {"Oscillator, one plain wave, block-accurate", "at most 4.5 x the 1-out limit", 4.5, true,
         WorstOverLimit("multi_osc/block-accurate/1-saw", limit::kOneOut)},
        {"Oscillator, one plain wave, block-accurate", "at least 10 x faster than STK BlitSaw", 10.0, false,
         SpeedupOverPeers("multi_osc/block-accurate/1-saw", {peer::kStkBlitSaw})},
        {"Oscillator, four plain waves, real-time, streaming root pitch",
         "at most 1.5 x four single block-accurate waves", 1.5, true,
         RatioTo("multi_osc/realtime/4-saws", "multi_osc/block-accurate/1-saw", 4.0)},
        {"Oscillator, denormal levels", "at most 1.3 x normal levels", 1.3, true, WorstDenormal("multi_osc")},
    };
}

const bool kRegistered = RegisterModuleBench({"multi_osc", AddOscillatorCases, ModuleGoals});

}  // namespace

}  // namespace bench
