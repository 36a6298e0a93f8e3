#include "goals.h"

#include <cmath>
#include <limits>

#include "catalogue.h"

namespace bench {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A pattern ending in '/' names every task under it; any other names one task.
std::vector<std::string> TasksOf(const Results& results, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '/') return results.tasksStartingWith(pattern);
    return {pattern};
}

// The largest ratio of the tasks of `pattern` to `limit`.
std::function<GoalMeasure(const Results&, int32_t)> WorstOverLimit(const std::string& pattern, const std::string& limit) {
    return [pattern, limit](const Results& results, int32_t block) {
        GoalMeasure worst{kNaN, ""};
        for (const std::string& task : TasksOf(results, pattern)) {
            const double ratio = results.ratio(task, limit, block);
            if (std::isnan(ratio)) continue;
            if (std::isnan(worst.value) || ratio > worst.value) worst = {ratio, task};
        }
        return worst;
    };
}

// How many times faster than the fastest of `peers` the slowest task of
// `pattern` is.
std::function<GoalMeasure(const Results&, int32_t)> SpeedupOverPeers(const std::string& pattern,
                                                                     const std::vector<std::string>& peers) {
    return [pattern, peers](const Results& results, int32_t block) {
        double fastest_peer = kNaN;
        for (const std::string& peer : peers) {
            const double time = results.perSample(peer, block);
            if (!std::isnan(time) && (std::isnan(fastest_peer) || time < fastest_peer)) fastest_peer = time;
        }
        GoalMeasure slowest{kNaN, ""};
        for (const std::string& task : TasksOf(results, pattern)) {
            const double time = results.perSample(task, block);
            if (!std::isnan(time) && (std::isnan(slowest.value) || time > slowest.value)) slowest = {time, task};
        }
        return GoalMeasure{fastest_peer / slowest.value, slowest.where};
    };
}

// `task` over `times` times `other`.
std::function<GoalMeasure(const Results&, int32_t)> RatioTo(const std::string& task, const std::string& other,
                                                            double times = 1.0) {
    return [task, other, times](const Results& results, int32_t block) {
        return GoalMeasure{results.perSample(task, block) / (times * results.perSample(other, block)), task};
    };
}

// The worst of "<group>/tail" and "<group>/low" over "<group>/normal" for
// every group under "<module>/denormal/".
std::function<GoalMeasure(const Results&, int32_t)> WorstDenormal(const std::string& module) {
    return [module](const Results& results, int32_t block) {
        GoalMeasure worst{kNaN, ""};
        for (const std::string& task : results.tasksStartingWith(module + "/denormal/")) {
            const size_t slash = task.rfind('/');
            if (task.compare(slash + 1, std::string::npos, "normal") == 0) continue;
            const double ratio = results.ratio(task, task.substr(0, slash) + "/normal", block);
            if (!std::isnan(ratio) && (std::isnan(worst.value) || ratio > worst.value)) worst = {ratio, task};
        }
        return worst;
    };
}

std::vector<Goal> MakeGoals() {
    const std::vector<std::string> cookbook = {peer::kCookbookTanFloat, peer::kCookbookTanDouble,
                                               peer::kCookbookSinCosFloat, peer::kCookbookSinCosDouble};
    return {
        {"Panner, streaming pan and volume (all 12 routines)", "at most 1.5 x the 3-in 2-out limit", 1.5, true,
         WorstOverLimit("panner/stream/", limit::kThreeInTwoOut)},
        {"Panner, static controls (all 12 routines)", "at most 1.3 x the 1-in 2-out limit", 1.3, true,
         WorstOverLimit("panner/static/", limit::kOneInTwoOut)},
        {"Coefficient generator, Realtime per-sample (16 types, Oct and Khz)", "at most 2.5 x the 1-in 5-out limit",
         2.5, true, WorstOverLimit("biquad_coeff_gen/per-sample/", limit::kOneInFiveOut)},
        {"Coefficient generator, Realtime per-sample (16 types, Oct and Khz)",
         "at least 2 x faster than the fastest cookbook peer", 2.0, false,
         SpeedupOverPeers("biquad_coeff_gen/per-sample/", cookbook)},
        {"Coefficient generator, once per block (16 types)", "at most 1.2 x filling five outputs", 1.2, true,
         WorstOverLimit("biquad_coeff_gen/once-per-block/", limit::kFillFive)},
        {"Oscillator, one plain wave, block-accurate", "at most 4.5 x the 1-out limit", 4.5, true,
         WorstOverLimit("multi_osc/block-accurate/1-saw", limit::kOneOut)},
        {"Oscillator, one plain wave, block-accurate", "at least 10 x faster than STK BlitSaw", 10.0, false,
         SpeedupOverPeers("multi_osc/block-accurate/1-saw", {peer::kStkBlitSaw})},
        {"Oscillator, four plain waves, real-time, streaming root pitch",
         "at most 1.5 x four single block-accurate waves", 1.5, true,
         RatioTo("multi_osc/realtime/4-saws", "multi_osc/block-accurate/1-saw", 4.0)},
        {"Delay, modulated time, streaming feedback and damping", "at most 5 x its limit", 5.0, true,
         WorstOverLimit("delay_damp/modulated", limit::kDelayLine)},
        {"Delay, modulated time, streaming feedback and damping", "at least 2 x faster than STK DelayL + OnePole",
         2.0, false, SpeedupOverPeers("delay_damp/modulated", {peer::kStkDelayLOnePole})},
        {"Delay, static time, dry", "at most 2 x its limit", 2.0, true,
         WorstOverLimit("delay_damp/static-time-dry", limit::kDelayLine)},
        {"Delay, feedback tail and denormal input", "at most 1.3 x normal audio", 1.3, true,
         WorstDenormal("delay_damp")},
        {"Coefficient generator, denormal controls", "at most 1.3 x normal controls", 1.3, true,
         WorstDenormal("biquad_coeff_gen")},
        {"Oscillator, denormal levels", "at most 1.3 x normal levels", 1.3, true, WorstDenormal("multi_osc")},
    };
}

}  // namespace

const std::vector<Goal>& Goals() {
    static const std::vector<Goal> goals = MakeGoals();
    return goals;
}

}  // namespace bench
