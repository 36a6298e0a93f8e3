/*
 * Stores each benchmark's block time under its full "task/block" name. Per-sample figures come
 * from splitting or rebuilding that name, and a missing name yields NaN, which ratios carry
 * through.
 */
#include "results.h"

#include <cmath>
#include <limits>
#include <set>

namespace bench {

bool SplitBenchmarkName(const std::string& benchmark, std::string* task, int32_t* block) {
    const size_t slash = benchmark.rfind('/');
    // Rejects a name with no slash or a trailing slash. For example, "osc/sine/64" gives task
    // "osc/sine" and block 64.
    if (slash == std::string::npos || slash + 1 >= benchmark.size()) return false;
    const std::string number = benchmark.substr(slash + 1);
    if (number.find_first_not_of("0123456789") != std::string::npos) return false;
    *task = benchmark.substr(0, slash);
    *block = static_cast<int32_t>(std::stol(number));
    return true;
}

// A repeated name overwrites the earlier time.
void Results::add(const std::string& benchmark, double nanoseconds) { m_block_nanoseconds[benchmark] = nanoseconds; }

void Results::addError(const std::string& benchmark, const std::string& message) { m_errors[benchmark] = message; }

double Results::perSample(const std::string& task, int32_t block) const {
    auto found = m_block_nanoseconds.find(task + "/" + std::to_string(block));
    if (found == m_block_nanoseconds.end()) return std::numeric_limits<double>::quiet_NaN();
    // For example, 6400 ns at block 64 is 100 ns per sample.
    return found->second / block;
}

double Results::ratio(const std::string& task, const std::string& other, int32_t block) const {
    return perSample(task, block) / perSample(other, block);
}

std::vector<std::string> Results::tasksStartingWith(const std::string& prefix) const {
    // A set, so a task run at several block sizes is listed once, in sorted order.
    std::set<std::string> tasks;
    for (const auto& [benchmark, nanoseconds] : m_block_nanoseconds) {
        std::string task;
        int32_t block;
        if (benchmark.compare(0, prefix.size(), prefix) == 0 && SplitBenchmarkName(benchmark, &task, &block))
            tasks.insert(task);
    }
    return {tasks.begin(), tasks.end()};
}

}  // namespace bench
