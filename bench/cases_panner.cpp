// The panner's twelve routines, with streaming controls and with static
// ones, and the panner settled.
#include "module_benches.h"
#include "module_tasks.h"
#include "standard_inputs.h"

namespace bench {

namespace {

constexpr const char* kPanLaws[] = {"Balanced", "Analogue", "Peak1", "Peak2", "Peak3", "Edge"};  // "Pan_Mode" 0 to 5
constexpr const char* kVolumeLaws[] = {"Linear", "Analogue"};                                   // "Volume Mode" 0, 1

ModuleCase Panner(int32_t pan_law, int32_t volume_law) {
    ModuleCase panner("panner");
    panner.choice("Pan_Mode", pan_law).choice("Volume Mode", volume_law);
    return panner;
}

}  // namespace

void AddPannerCases() {
    for (int32_t law = 0; law < 6; ++law) {
        for (int32_t volume = 0; volume < 2; ++volume) {
            const std::string routine = std::string(kPanLaws[law]) + "-" + kVolumeLaws[volume];
            // Pan and volume stream: the per-sample path, three streams in.
            AddRoutineTask("panner/stream/" + routine, Role::kRoutine, limit::kThreeInTwoOut, [law, volume] {
                return Panner(law, volume)
                    .stream("Audio_In", AudioNoise())
                    .stream("Volume", VolumeSweep())
                    .stream("Pan +/-5", PanSweep());
            });
            // Only the audio streams: gains formed once per block.
            AddRoutineTask("panner/static/" + routine, Role::kRoutine, limit::kOneInTwoOut, [law, volume] {
                return Panner(law, volume).stream("Audio_In", AudioNoise()).volts("Volume", 8.0).volts("Pan +/-5", 1.5);
            });
        }
    }
    // Everything static: the outputs hold and the panner asks to sleep.
    AddIdleTasks("panner", [] { return Panner(0, 0).volts("Audio_In", 3.0).volts("Volume", 8.0).volts("Pan +/-5", 1.5); });
}

namespace {

std::vector<Goal> ModuleGoals() {
    return {
        {"Panner, streaming pan and volume (all 12 routines)", "at most 1.5 x the 3-in 2-out limit", 1.5, true,
         WorstOverLimit("panner/stream/", limit::kThreeInTwoOut)},
        {"Panner, static controls (all 12 routines)", "at most 1.3 x the 1-in 2-out limit", 1.3, true,
         WorstOverLimit("panner/static/", limit::kOneInTwoOut)},
    };
}

const bool kRegistered = RegisterModuleBench({"panner", AddPannerCases, ModuleGoals});

}  // namespace

}  // namespace bench
