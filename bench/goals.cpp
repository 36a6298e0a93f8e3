/*
 * Builds the goal measures as closures over task names, each reading one run's Results at a given
 * block size, and gathers every registered module's goals into one list. A measure picks, from the
 * tasks its pattern names, the one that decides it, and reports its value together with that
 * task's name. Tasks whose ratio or time is NaN are passed over. Goals() asks each module for its
 * goals once, in the module-name order ModuleBenches returns.
 */
#include "goals.h"

#include <cmath>
#include <limits>

#include "module_benches.h"

namespace bench {

namespace {

// Starting value of a running worst or fastest: the first non-NaN result always replaces it, so a
// measure that finds none returns NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A trailing '/' selects every task with that prefix; any other pattern, the empty one included,
// is taken as one literal task name, looked up even if it never ran.
std::vector<std::string> TasksOf(const Results& results, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '/') return results.tasksStartingWith(pattern);
    return {pattern};
}

}  // namespace

GoalMeasureFunction WorstOverLimit(const std::string& pattern, const std::string& limit) {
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

GoalMeasureFunction SpeedupOverPeers(const std::string& pattern,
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
        // If no peer ran, or no task of the pattern ran, the NaN makes the value NaN; a fastest
        // peer at 12 ns per sample over a slowest task at 4 ns gives 3.
        return GoalMeasure{fastest_peer / slowest.value, slowest.where};
    };
}

GoalMeasureFunction RatioTo(const std::string& task, const std::string& other,
                                                            double times) {
    return [task, other, times](const Results& results, int32_t block) {
        // With times 2, 10 ns over 2 × 4 ns gives 1.25; the value is NaN whenever either task has
        // no time.
        return GoalMeasure{results.perSample(task, block) / (times * results.perSample(other, block)), task};
    };
}

GoalMeasureFunction WorstDenormal(const std::string& module) {
    return [module](const Results& results, int32_t block) {
        GoalMeasure worst{kNaN, ""};
        for (const std::string& task : results.tasksStartingWith(module + "/denormal/")) {
            const size_t slash = task.rfind('/');
            // The group's own reference is skipped; for "m/denormal/g/tail" the slash before
            // "tail" gives the reference "m/denormal/g/normal".
            if (task.compare(slash + 1, std::string::npos, "normal") == 0) continue;
            const double ratio = results.ratio(task, task.substr(0, slash) + "/normal", block);
            if (!std::isnan(ratio) && (std::isnan(worst.value) || ratio > worst.value)) worst = {ratio, task};
        }
        return worst;
    };
}

const std::vector<Goal>& Goals() {
    // Built on the first call only, so modules registered after that call never appear in the
    // list.
    static const std::vector<Goal> goals = [] {
        std::vector<Goal> all;
        for (const ModuleBench& bench : ModuleBenches()) {
            if (!bench.goals) continue;
            for (Goal& goal : bench.goals()) all.push_back(std::move(goal));
        }
        return all;
    }();
    return goals;
}

}  // namespace bench
