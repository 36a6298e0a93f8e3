// The goals each module has to reach, as ratios measured in one run, and the
// measures a module's case file states them with.
#ifndef BENCH_GOALS_H
#define BENCH_GOALS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "results.h"

namespace bench {

struct GoalMeasure {
    double value;       // NaN when a benchmark it needs did not run
    std::string where;  // the task that decides it (the worst of a group)
};

struct Goal {
    std::string routine;  // what is measured
    std::string target;   // the goal in words
    double bound;
    bool at_most;  // the value must stay at or below `bound`; otherwise reach at least `bound`
    std::function<GoalMeasure(const Results&, int32_t block)> measure;

    bool met(double value) const { return at_most ? value <= bound : value >= bound; }
};

using GoalMeasureFunction = std::function<GoalMeasure(const Results&, int32_t block)>;

// A pattern ending in '/' names every task under it; any other names one task.
// The largest ratio of the tasks of `pattern` to `limit`.
GoalMeasureFunction WorstOverLimit(const std::string& pattern, const std::string& limit);
// How many times faster than the fastest of `peers` the slowest task of
// `pattern` is.
GoalMeasureFunction SpeedupOverPeers(const std::string& pattern, const std::vector<std::string>& peers);
// `task` over `times` times `other`.
GoalMeasureFunction RatioTo(const std::string& task, const std::string& other, double times = 1.0);
// The worst of "<group>/tail" and "<group>/low" over "<group>/normal" for
// every group under "<module>/denormal/".
GoalMeasureFunction WorstDenormal(const std::string& module);

// The goals of every module that registered its cases, by module name.
const std::vector<Goal>& Goals();

}  // namespace bench

#endif
