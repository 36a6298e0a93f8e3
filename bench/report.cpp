/*
 * Turns Google Benchmark's runs into Markdown tables. ReportContext records the machine line.
 * ReportRuns files each median, or each lone repetition, into Results as a block time, a patch
 * render or an error. PrintTables, called after the run, prints one section per role and per
 * module from those Results, in Tasks() order. Every figure is looked up by task name and block
 * size, and anything that did not run comes back as NaN and prints as a dash.
 */
#include "report.h"

#include <cmath>
#include <ctime>
#include <set>

#include "against.h"
#include "catalogue.h"
#include "goals.h"

namespace bench {

namespace {

constexpr double kRateHz = 44100.0;
constexpr double kNanosecondsPerSecond = 1e9;

// A time or ratio with about three significant digits; a dash when missing.
std::string Number(double value) {
    // NaN and infinity both print as a dash, so a ratio against an absent or zero figure does too.
    if (std::isnan(value) || std::isinf(value)) return "-";
    char text[32];
    const double magnitude = std::fabs(value);
    // Fewer decimals as the magnitude grows, which keeps about three significant digits: 0.04567
    // prints 0.046, 12.34 prints 12.3 and 1234.6 prints 1235.
    const char* format = magnitude >= 100.0 ? "%.0f" : magnitude >= 10.0 ? "%.1f" : magnitude >= 1.0 ? "%.2f" : "%.3f";
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Instances of a routine that one core runs in real time at 44.1 kHz.
double InstancesPerCore(double nanoseconds_per_sample) {
    // At 10 ns per sample, one second of audio costs 10 * 44100 = 441000 ns, so 1e9 / 441000 ≈
    // 2268 instances fit on one core.
    return kNanosecondsPerSecond / (nanoseconds_per_sample * kRateHz);
}

std::string Target() {
    // Pointer width alone picks the label: 8-byte pointers read as 64-bit, anything else as the
    // 32-bit build.
    return sizeof(void*) == 8 ? "x86-64 (native)" : "x86 (32-bit, SSE2)";
}

// A task that ran at one block size at least (a filter may leave some out).
bool Ran(const Results& results, const std::string& task) {
    // True as soon as any block size has a time. A row that ran at only one size is kept and shows
    // dashes for the other.
    for (int32_t block : kBlockSizes)
        if (!std::isnan(results.perSample(task, block))) return true;
    return false;
}

void PrintTaskTable(std::FILE* out, const Results& results, Role role, const std::string& module) {
    std::fprintf(out, "| Task | ns/sample (64) | x limit (64) | ns/sample (1024) | x limit (1024) | Limit |\n");
    std::fprintf(out, "|---|---:|---:|---:|---:|---|\n");
    for (const Task& task : Tasks()) {
        // Rows follow Tasks() order and are filtered by role, by module when one is given (empty
        // means all), and by having run.
        if (task.role != role || (!module.empty() && task.module != module) || !Ran(results, task.name)) continue;
        std::fprintf(out, "| %s |", task.name.c_str());
        for (int32_t block : kBlockSizes) {
            const double time = results.perSample(task.name, block);
            // A task with no limit gets NaN, so its ratio column shows a dash. A limit that did
            // not run at this block gives NaN the same way.
            const double ratio = task.limit.empty() ? NAN : time / results.perSample(task.limit, block);
            std::fprintf(out, " %s | %s |", Number(time).c_str(), Number(ratio).c_str());
        }
        std::fprintf(out, " %s |\n", task.limit.c_str());
    }
    std::fprintf(out, "\n");
}

void PrintIdleTable(std::FILE* out, const Results& results) {
    std::fprintf(out, "| Module | block | skipped, ns/sample | processed anyway, ns/sample | sleeping saves |\n");
    std::fprintf(out, "|---|---:|---:|---:|---:|\n");
    // A set, so each module with idle tasks appears once, in sorted order.
    std::set<std::string> modules;
    for (const Task& task : Tasks())
        if (task.role == Role::kIdle) modules.insert(task.module);
    for (const std::string& module : modules) {
        // Idle tasks are found by name, as module + "/idle/skipped" and module +
        // "/idle/processed". A module where neither ran is left out.
        if (!Ran(results, module + "/idle/skipped") && !Ran(results, module + "/idle/processed")) continue;
        for (int32_t block : kBlockSizes) {
            const double skipped = results.perSample(module + "/idle/skipped", block);
            const double processed = results.perSample(module + "/idle/processed", block);
            // The saving is the share of the processed time that skipping avoids: processed 2.0
            // and skipped 0.5 ns give 100 * 1.5 / 2.0 = 75%.
            std::fprintf(out, "| %s | %d | %s | %s | %s%% |\n", module.c_str(), block, Number(skipped).c_str(),
                         Number(processed).c_str(), Number(100.0 * (processed - skipped) / processed).c_str());
        }
    }
    std::fprintf(out, "\n");
}

void PrintDenormalTable(std::FILE* out, const Results& results) {
    std::fprintf(out, "| Case | ns/sample (64) | x normal (64) | ns/sample (1024) | x normal (1024) |\n");
    std::fprintf(out, "|---|---:|---:|---:|---:|\n");
    for (const Task& task : Tasks()) {
        if (task.role != Role::kDenormal || !Ran(results, task.name)) continue;
        // The baseline is the denormal task's name with its last segment replaced, so
        // "filter/quiet" is compared with "filter/normal". A name without a slash gets "/normal"
        // appended to the whole name.
        const std::string normal = task.name.substr(0, task.name.rfind('/')) + "/normal";
        std::fprintf(out, "| %s |", task.name.c_str());
        for (int32_t block : kBlockSizes) {
            const double time = results.perSample(task.name, block);
            std::fprintf(out, " %s | %s |", Number(time).c_str(), Number(time / results.perSample(normal, block)).c_str());
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
}

void PrintGoalTable(std::FILE* out, const Results& results) {
    std::fprintf(out, "| Routine | Goal | block 64 | block 1024 | Met (64 / 1024) |\n");
    std::fprintf(out, "|---|---|---|---|---|\n");
    for (const Goal& goal : Goals()) {
        std::string met;
        std::fprintf(out, "| %s | %s |", goal.routine.c_str(), goal.target.c_str());
        for (int32_t block : kBlockSizes) {
            const GoalMeasure measure = goal.measure(results, block);
            const bool known = !std::isnan(measure.value);
            // The place a measure was taken is shown only beside a known value.
            std::fprintf(out, " %s%s |", Number(measure.value).c_str(),
                         known && !measure.where.empty() ? (" (" + measure.where + ")").c_str() : "");
            met += met.empty() ? "" : " / ";
            // Builds the last column across block sizes, joined with " / ". For example, "yes /
            // **no**" means the goal holds at the first block size only.
            met += !known ? "not run" : goal.met(measure.value) ? "yes" : "**no**";
        }
        std::fprintf(out, " %s |\n", met.c_str());
    }
    std::fprintf(out, "\n");
}

void PrintInstanceTable(std::FILE* out, const Results& results) {
    std::fprintf(out, "| Module | block | heaviest routine | ns/sample | instances | lightest routine | ns/sample | instances |\n");
    std::fprintf(out, "|---|---:|---|---:|---:|---|---:|---:|\n");
    std::vector<std::string> modules;
    for (const Task& task : Tasks())
        if (task.role == Role::kRoutine && (modules.empty() || modules.back() != task.module)) modules.push_back(task.module);
    for (const std::string& module : modules) {
        for (int32_t block : kBlockSizes) {
            std::string heaviest, lightest;
            double most = NAN, least = NAN;
            for (const Task& task : Tasks()) {
                if (task.role != Role::kRoutine || task.module != module) continue;
                const double time = results.perSample(task.name, block);
                if (std::isnan(time)) continue;
                // The first known time seeds both extremes. After that, only strictly larger or
                // smaller times replace them, so on a tie the earlier task in Tasks() order stays.
                if (std::isnan(most) || time > most) {
                    most = time;
                    heaviest = task.name;
                }
                if (std::isnan(least) || time < least) {
                    least = time;
                    lightest = task.name;
                }
            }
            // No routine of the module ran at this block, so no row is printed.
            if (std::isnan(most)) continue;
            std::fprintf(out, "| %s | %d | %s | %s | %s | %s | %s | %s |\n", module.c_str(), block, heaviest.c_str(),
                         Number(most).c_str(), Number(InstancesPerCore(most)).c_str(), lightest.c_str(),
                         Number(least).c_str(), Number(InstancesPerCore(least)).c_str());
        }
    }
    std::fprintf(out, "\n");
}

void PrintPatchTable(std::FILE* out, const Results& results) {
    // The header shows the share goal as a whole percentage.
    std::fprintf(out, "| Patch | ms per render | x real time | modules' share of the graph's time | Goal: at least %.0f%% |\n",
                 100.0 * kModulesShareGoal);
    std::fprintf(out, "|---|---:|---:|---:|---|\n");
    for (const auto& [name, render] : results.patches())
        std::fprintf(out, "| %s | %s | %s | %s%% | %s |\n", name.c_str(), Number(render.milliseconds).c_str(),
                     Number(render.real_time).c_str(), Number(100.0 * render.modules_share).c_str(),
                     render.modules_share >= kModulesShareGoal ? "met" : "**missed**");
    std::fprintf(out, "\n");
}

// Each routine of this revision beside the same routine on each other
// revision's library, from the same run: the ratio is the figure to trust.
void PrintAgainstTable(std::FILE* out, const Results& results) {
    std::fprintf(out, "| Task | block | this revision, ns/sample |");
    // Each other revision gets two columns: its time, and this revision's time over it. A ratio
    // below 1 means this revision takes less time.
    for (const OtherRevision& other : OtherRevisions()) std::fprintf(out, " %s, ns/sample | this / %s |", other.label.c_str(), other.label.c_str());
    std::fprintf(out, "\n|---|---:|---:|");
    // The alignment row matches, with two right-aligned columns per other revision.
    for (size_t i = 0; i < OtherRevisions().size(); ++i) std::fprintf(out, "---:|---:|");
    std::fprintf(out, "\n");
    for (const Task& task : Tasks()) {
        // Only routine and denormal tasks are looked up on the other revisions.
        if ((task.role != Role::kRoutine && task.role != Role::kDenormal) || !Ran(results, task.name)) continue;
        for (int32_t block : kBlockSizes) {
            const double time = results.perSample(task.name, block);
            if (std::isnan(time)) continue;
            std::fprintf(out, "| %s | %d | %s |", task.name.c_str(), block, Number(time).c_str());
            for (const OtherRevision& other : OtherRevisions()) {
                // The counterpart is found under the name AgainstTaskName builds from the
                // revision's label and this task's name.
                const double theirs = results.perSample(AgainstTaskName(other.label, task.name), block);
                std::fprintf(out, " %s | %s |", Number(theirs).c_str(), Number(time / theirs).c_str());
            }
            std::fprintf(out, "\n");
        }
    }
    std::fprintf(out, "\n");
}

double CounterOf(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    auto found = run.counters.find(name);
    // NaN when the run carries no such counter, which then prints as a dash.
    return found == run.counters.end() ? NAN : static_cast<double>(found->second.value);
}

}  // namespace

bool TableReporter::ReportContext(const Context& context) {
    char date[64];
    const std::time_t now = std::time(nullptr);
    // Stamps the run in UTC, to the minute.
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    const auto& cpu = context.cpu_info;
    // cycles_per_second / 1e6 gives MHz. Cache sizes are in bytes and are divided by 1024, with
    // integer truncation, to give KiB.
    m_context = "Target: " + Target() + ". Run " + date + " on " + std::to_string(cpu.num_cpus) + " CPUs at " +
                Number(cpu.cycles_per_second / 1e6) + " MHz";
    for (const auto& cache : cpu.caches)
        m_context += ", L" + std::to_string(cache.level) + " " + cache.type + " " + std::to_string(cache.size / 1024) + " KiB";
    if (!cpu.load_avg.empty()) m_context += "; load average " + Number(cpu.load_avg[0]) + " at the start";
    m_context += ".\n";
    // Echoed to stderr at once, and kept as the header text for PrintTables.
    std::fprintf(stderr, "%s", m_context.c_str());
    // Returning true lets the benchmark library go on with the runs.
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const std::string name = run.run_name.str();
        // Errored runs are kept for the "Not run" section and are not timed.
        if (run.error_occurred) {
            m_results.addError(name, run.error_message);
            std::fprintf(stderr, "  %s: skipped: %s\n", name.c_str(), run.error_message.c_str());
            continue;
        }
        // The median of the repetitions; a single repetition has no aggregates
        // and stands for itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // With several repetitions, only the median aggregate passes and every per-repetition run
        // is skipped. Results keeps one value per name, so a later run would overwrite the median.
        // Other aggregates are dropped as well.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single) continue;
        // Patch renders are recognised by kPatchPrefix at the start of their name and are stored
        // apart from the per-block times.
        if (name.compare(0, kPatchPrefix.size(), kPatchPrefix) == 0) {
            // A whole render, in the benchmark's unit (milliseconds).
            const Results::PatchRender render{run.GetAdjustedCPUTime(), CounterOf(run, kModulesShareCounter),
                                              CounterOf(run, kRealTimeCounter)};
            m_results.addPatch(name, render);
            std::fprintf(stderr, "  [%d] %s: modules %s%% of the graph's time\n", ++m_reported, name.c_str(),
                         Number(100.0 * render.modules_share).c_str());
            continue;
        }
        // CPU time: another process taking the core does not count.
        const double block_nanoseconds = run.GetAdjustedCPUTime();
        // Stored as nanoseconds per whole block; perSample divides by the block size later.
        m_results.add(name, block_nanoseconds);
        std::string task;
        // Block stays 1 when the name ends in no number, so the progress line then shows the block
        // time undivided.
        int32_t block = 1;
        SplitBenchmarkName(name, &task, &block);
        std::fprintf(stderr, "  [%d] %s: %s ns/sample\n", ++m_reported, name.c_str(),
                     Number(block_nanoseconds / block).c_str());
    }
}

void TableReporter::PrintTables(std::FILE* out) const {
    std::fprintf(out, "## Benchmarks, %s\n\n%s\n", Target().c_str(), m_context.c_str());
    std::fprintf(out, "Medians of CPU time per host block, divided by the block's samples, at 44.1 kHz.\n\n");

    // The comparison section appears only when OtherRevisions() lists any.
    if (!OtherRevisions().empty()) {
        std::fprintf(out, "### Against other revisions (same run, interleaved)\n\n");
        PrintAgainstTable(out, m_results);
    }

    std::fprintf(out, "### Goals\n\n");
    PrintGoalTable(out, m_results);

    std::vector<std::string> modules;
    for (const Task& task : Tasks())
        if (task.role == Role::kRoutine && (modules.empty() || modules.back() != task.module)) modules.push_back(task.module);
    for (const std::string& module : modules) {
        std::fprintf(out, "### %s\n\n", module.c_str());
        PrintTaskTable(out, m_results, Role::kRoutine, module);
    }
    std::fprintf(out, "### Limits\n\n");
    PrintTaskTable(out, m_results, Role::kLimit, "");
    std::fprintf(out, "### Peers\n\n");
    PrintTaskTable(out, m_results, Role::kPeer, "");
    std::fprintf(out, "### Idle: a settled module skipped by the host, and processed anyway\n\n");
    PrintIdleTable(out, m_results);
    std::fprintf(out, "### Denormals: the same routine at very low levels and on normal signals\n\n");
    PrintDenormalTable(out, m_results);
    std::fprintf(out, "### Instances per core in real time at 44.1 kHz\n\n");
    PrintInstanceTable(out, m_results);
    // The patch and "Not run" sections are printed only when they have entries.
    if (!m_results.patches().empty()) {
        std::fprintf(out, "### Example patches through the patch graph\n\n");
        std::fprintf(out, "Each rendered whole, without writing the file; the modules' share from the per-instance\n"
                          "processing times of the same renders.\n\n");
        PrintPatchTable(out, m_results);
    }

    if (!m_results.errors().empty()) {
        std::fprintf(out, "### Not run\n\n");
        for (const auto& [name, message] : m_results.errors()) std::fprintf(out, "- %s: %s\n", name.c_str(), message.c_str());
        std::fprintf(out, "\n");
    }
}

}  // namespace bench
