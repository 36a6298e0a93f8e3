// The goals each module has to reach, as ratios measured in one run.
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

const std::vector<Goal>& Goals();

}  // namespace bench

#endif
