// The medians of one run, looked up by task and block size.
#ifndef BENCH_RESULTS_H
#define BENCH_RESULTS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

class Results {
public:
    // `nanoseconds`: the median CPU time of one host block.
    void add(const std::string& benchmark, double nanoseconds);
    void addError(const std::string& benchmark, const std::string& message);

    // Nanoseconds per sample of `task` at `block`; NaN when it did not run.
    double perSample(const std::string& task, int32_t block) const;
    // `task` over `other` at `block`; NaN when either did not run.
    double ratio(const std::string& task, const std::string& other, int32_t block) const;
    // Names of the tasks that ran and begin with `prefix`.
    std::vector<std::string> tasksStartingWith(const std::string& prefix) const;
    const std::map<std::string, std::string>& errors() const { return m_errors; }

    // A whole-patch render: milliseconds per render, and its counters.
    struct PatchRender {
        double milliseconds;
        double modules_share;
        double real_time;
    };
    void addPatch(const std::string& benchmark, const PatchRender& render) { m_patches[benchmark] = render; }
    const std::map<std::string, PatchRender>& patches() const { return m_patches; }

private:
    std::map<std::string, double> m_block_nanoseconds;  // by benchmark name (task/block)
    std::map<std::string, std::string> m_errors;
    std::map<std::string, PatchRender> m_patches;
};

// Splits "task/block" into its parts; false when the name ends in no number.
bool SplitBenchmarkName(const std::string& benchmark, std::string* task, int32_t* block);

}  // namespace bench

#endif
