// Collects the medians Google Benchmark reports and prints the tables:
// nanoseconds per sample and the ratio to each task's limit, the peers, the
// idle and denormal comparisons, the goals and instances per core. The
// tables are Markdown, so a run's output can go into docs/performance.md.
#ifndef BENCH_REPORT_H
#define BENCH_REPORT_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "results.h"

namespace bench {

class TableReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override {}

    const Results& results() const { return m_results; }
    // Every table, after the run.
    void PrintTables(std::FILE* out) const;

private:
    Results m_results;
    std::string m_context;  // the machine, as Markdown lines
    int m_reported = 0;
};

}  // namespace bench

#endif
