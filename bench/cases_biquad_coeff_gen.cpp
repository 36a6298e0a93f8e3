// The coefficient generator: every filter type per sample in "Oct" and
// "Khz" mode, every type once per block, the Economy first-sample output,
// the generator settled, and its routines on signals at denormal levels.
#include "module_benches.h"
#include "module_tasks.h"
#include "standard_inputs.h"

namespace bench {

namespace {

// "Filter Type" 2 to 17, named as their routines are.
constexpr const char* kFilterTypes[] = {"LpfA", "LpfB", "LpfC",    "LpfD",  "LpfE",   "HpfA",       "HpfB",   "HpfC",
                                        "HpfD", "HpfE", "Bpf",     "BpfPeak", "Notch", "Notch2", "Parametric", "Allpass"};
constexpr int32_t kFirstFilterType = 2;
constexpr int32_t kOctMode = 0;       // "Pitch/Freq Mode"
constexpr int32_t kKhzMode = 1;
constexpr int32_t kRealtime = 0;      // "Quality"
constexpr int32_t kEconomy = 1;
constexpr int32_t kEngineYes = 0;     // "Output to TZ_Filter_Engine?"
constexpr int32_t kEngineNo = 1;
// Far below the smallest normal float (1.2e-38): the sweeps scaled by it are
// denormal numbers.
constexpr double kDenormalScale = 1e-39;

int32_t TypeIndex(const std::string& name) {
    for (int32_t i = 0; i < 16; ++i)
        if (name == kFilterTypes[i]) return kFirstFilterType + i;
    return 0;
}

ModuleCase Generator(int32_t type, int32_t mode, int32_t quality, int32_t engine) {
    ModuleCase generator("biquad_coeff_gen");
    generator.choice("Filter Type", type)
        .choice("Pitch/Freq Mode", mode)
        .choice("Quality", quality)
        .choice("Output to TZ_Filter_Engine?", engine)
        .choice("Active", 1);
    return generator;
}

// All three controls stream, so each type reads what it reads per sample.
ModuleCase Streaming(ModuleCase generator, int32_t mode, double scale = 1.0) {
    const Ring cutoff = mode == kOctMode ? CutoffOctSweep() : CutoffKhzSweep();
    return generator.stream("Pitch/Freq", scale == 1.0 ? cutoff : Scaled(cutoff, scale))
        .stream("Res/Q 0:10", scale == 1.0 ? ResonanceSweep() : Scaled(ResonanceSweep(), scale))
        .stream("Gain 0:10", scale == 1.0 ? GainSweep() : Scaled(GainSweep(), scale));
}

}  // namespace

void AddBiquadCases() {
    for (int32_t t = 0; t < 16; ++t) {
        const int32_t type = kFirstFilterType + t;
        for (int32_t mode : {kOctMode, kKhzMode}) {
            const std::string routine = std::string(kFilterTypes[t]) + (mode == kOctMode ? "-Oct" : "-Khz");
            AddRoutineTask("biquad_coeff_gen/per-sample/" + routine, Role::kRoutine, limit::kOneInFiveOut, [type, mode] {
                return Streaming(Generator(type, mode, kRealtime, kEngineYes), mode);
            });
        }
        // Economy with "No": one evaluation per block, copied over the block.
        const std::string routine = std::string(kFilterTypes[t]) + "-Oct";
        AddRoutineTask("biquad_coeff_gen/once-per-block/" + routine, Role::kRoutine, limit::kFillFive, [type] {
            return Streaming(Generator(type, kOctMode, kEconomy, kEngineNo), kOctMode);
        });
    }
    // Economy with "Yes": one evaluation per block, written to sample 0 only.
    AddRoutineTask("biquad_coeff_gen/economy-first-sample/LpfB-Oct", Role::kRoutine, limit::kFillFive, [] {
        return Streaming(Generator(TypeIndex("LpfB"), kOctMode, kEconomy, kEngineYes), kOctMode);
    });

    AddIdleTasks("biquad_coeff_gen", [] {
        return Generator(TypeIndex("LpfB"), kOctMode, kRealtime, kEngineYes)
            .volts("Pitch/Freq", 5.0)
            .volts("Res/Q 0:10", 3.0)
            .volts("Gain 0:10", 5.0);
    });

    // Per-sample routines with every control at denormal levels against the
    // same sweeps at their normal levels: one type that reads Res/Q once per
    // block, one that reads Res/Q and Gain per sample.
    for (const char* name : {"LpfB", "Parametric"}) {
        const int32_t type = TypeIndex(name);
        const std::string routine = std::string(name) + "-Khz";
        AddRoutineTask("biquad_coeff_gen/denormal/" + routine + "/normal", Role::kDenormal, limit::kOneInFiveOut,
                       [type] { return Streaming(Generator(type, kKhzMode, kRealtime, kEngineYes), kKhzMode); });
        AddRoutineTask("biquad_coeff_gen/denormal/" + routine + "/low", Role::kDenormal, limit::kOneInFiveOut, [type] {
            return Streaming(Generator(type, kKhzMode, kRealtime, kEngineYes), kKhzMode, kDenormalScale);
        });
    }
}

namespace {

std::vector<Goal> ModuleGoals() {
    const std::vector<std::string> cookbook = {peer::kCookbookTanFloat, peer::kCookbookTanDouble,
                                               peer::kCookbookSinCosFloat, peer::kCookbookSinCosDouble};
    return {
        {"Coefficient generator, Realtime per-sample (16 types, Oct and Khz)", "at most 2.5 x the 1-in 5-out limit",
         2.5, true, WorstOverLimit("biquad_coeff_gen/per-sample/", limit::kOneInFiveOut)},
        {"Coefficient generator, Realtime per-sample (16 types, Oct and Khz)",
         "at least 2 x faster than the fastest cookbook peer", 2.0, false,
         SpeedupOverPeers("biquad_coeff_gen/per-sample/", cookbook)},
        {"Coefficient generator, once per block (16 types)", "at most 1.2 x filling five outputs", 1.2, true,
         WorstOverLimit("biquad_coeff_gen/once-per-block/", limit::kFillFive)},
        {"Coefficient generator, denormal controls", "at most 1.3 x normal controls", 1.3, true,
         WorstDenormal("biquad_coeff_gen")},
    };
}

const bool kRegistered = RegisterModuleBench({"biquad_coeff_gen", AddBiquadCases, ModuleGoals});

}  // namespace

}  // namespace bench
