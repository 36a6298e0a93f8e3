// se_bench: the module libraries timed where they run, through the
// development host, against the memory-traffic limit of each task and the
// peers a user would pick instead.
//
//   se_bench                          every benchmark, then the tables
//   se_bench --benchmark_filter=panner   a part (Google Benchmark's flags apply)
//   se_bench --against=main=FOLDER       each routine also from FOLDER's libraries
//
// By default each benchmark runs 9 repetitions in random interleaving and
// the tables report medians: on a shared machine another guest's burst of
// work slows a few repetitions, spread over the whole run, and the median of
// nine passes over up to four of them. Flags given on the command line
// override the defaults.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "against.h"
#include "catalogue.h"
#include "module_benches.h"
#include "module_subject.h"
#include "report.h"

namespace {

// Adds the cases of each registered module whose library is beside the
// program.
void AddModuleCases() {
    for (const bench::ModuleBench& bench : bench::ModuleBenches()) {
        std::string error;
        if (bench::LoadModuleLibrary(bench.module, "", &error) == nullptr) {
            std::fprintf(stderr, "%s not benchmarked: %s\n", bench.module.c_str(), error.c_str());
            continue;
        }
        bench.add_cases();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments = {argv[0], "--benchmark_repetitions=9",
                                          "--benchmark_enable_random_interleaving=true",
                                          "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.05"};
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    std::string error;
    if (!bench::TakeAgainstArguments(&arguments, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    int count = static_cast<int>(pointers.size());
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;

    bench::AddLimits();
    bench::AddFloors();
    bench::AddCookbookPeers();
    bench::AddStkPeers();
    bench::AddPlainPeers();
    AddModuleCases();
    bench::AddPatchCases();

    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTables(stdout);
    benchmark::Shutdown();
    return 0;
}
