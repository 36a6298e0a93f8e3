// The catalogue of benchmarks: every task is registered once here and runs
// at each host block size, so the report can find each task's limit, peers
// and goals by name.
#ifndef BENCH_CATALOGUE_H
#define BENCH_CATALOGUE_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace bench {

// Host block sizes in samples: a small block, as in a patch with short
// feedback paths, and the host's default.
constexpr int32_t kBlockSizes[] = {64, 1024};

enum class Role {
    kLimit,     // only moves a routine's sample streams: the memory-traffic floor
    kPeer,      // what a user would use instead
    kRoutine,   // a module's processing routine
    kIdle,      // a settled module, skipped or processed by the host
    kDenormal,  // a routine on signals near or below the smallest normal float
    kAgainst,   // a routine or denormal case on another revision's library
};

struct Task {
    std::string name;    // "panner/stream/Balanced-Linear"; the benchmark is name + "/" + block
    Role role;
    std::string module;  // the deliverable, or empty for limits and peers
    std::string limit;   // name of the limit it is set against (kAgainst: this revision's task), or empty
    std::function<void(benchmark::State&, int32_t block)> run;
};

// Registers `task` with Google Benchmark once for each block size.
void AddTask(Task task);
const std::deque<Task>& Tasks();  // in the order they were added

// Each file of limits, floors and peers adds its tasks (the modules' case
// files register themselves: module_benches.h).
void AddLimits();
void AddFloors();
void AddCookbookPeers();
void AddStkPeers();
void AddPlainPeers();
// The example patches, rendered whole ("patch/demo" ...), with the modules'
// share of the patch graph's time and the real-time factor as counters.
void AddPatchCases();
inline const std::string kPatchPrefix = "patch/";
inline constexpr const char* kModulesShareCounter = "modules_share";
inline constexpr const char* kRealTimeCounter = "x_real_time";
// The share of the graph's time that its modules must take at least.
inline constexpr double kModulesShareGoal = 0.75;

// Names of the limits (shared by the cases and the report).
namespace limit {
inline const std::string kThreeInTwoOut = "limit/3in-2out";
inline const std::string kOneInTwoOut = "limit/1in-2out";
// The panner's two limits with double arithmetic and one rounding per output
// sample: shown beside the float limits, not goals of their own.
inline const std::string kThreeInTwoOutDouble = "limit/3in-2out-double";
inline const std::string kOneInTwoOutDouble = "limit/1in-2out-double";
inline const std::string kOneInFiveOut = "limit/1in-5out";
inline const std::string kFillFive = "limit/fill-5out";
inline const std::string kDelayLine = "limit/delay-1in-1out-line";
inline const std::string kOneOut = "limit/1out";
// Floors: a limit plus the arithmetic a module's step cannot do without.
inline const std::string kOneOutDoublePosition = "floor/1out-double-position";
inline const std::string kDelayLineOnePole = "floor/delay-line-one-pole";
inline const std::string kDelayLineOnePoleFloatState = "floor/delay-line-one-pole-float-state";
inline const std::string kOneInFiveOutDivision = "floor/1in-5out-one-division";
}  // namespace limit

// Names of the peers.
namespace peer {
inline const std::string kCookbookTanFloat = "peer/cookbook-lowpass-tan-float";
inline const std::string kCookbookTanDouble = "peer/cookbook-lowpass-tan-double";
inline const std::string kCookbookSinCosFloat = "peer/cookbook-lowpass-sincos-float";
inline const std::string kCookbookSinCosDouble = "peer/cookbook-lowpass-sincos-double";
inline const std::string kStkBiQuadResonance = "peer/stk-BiQuad-setResonance";
inline const std::string kStkSineWave = "peer/stk-SineWave";
inline const std::string kStkBlitSaw = "peer/stk-BlitSaw";
inline const std::string kStdSinOscillator = "peer/std-sin-oscillator";
inline const std::string kStkDelayLOnePole = "peer/stk-DelayL-OnePole-feedback";
inline const std::string kFloatPanner = "peer/float-panner-loop";
}  // namespace peer

}  // namespace bench

#endif
