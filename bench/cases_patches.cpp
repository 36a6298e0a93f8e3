// The example patches rendered through the patch graph as `modhost render`
// runs them, without the file: how much of the graph's time goes to its
// modules' own processing, from the per-instance times of the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue.h"
#include "module_library.h"
#include "patch_file.h"

namespace bench {

namespace {

const char* const kExamplePatches[] = {"demo", "sync_sweep", "poly_reset_delay"};

void RenderPatch(benchmark::State& state, const std::string& path) {
    host::PatchLoadOptions options;
    options.module_directory = host::ExecutableDirectory();
    options.keep_taps = false;
    double module_seconds = 0.0, graph_seconds = 0.0, audio_seconds = 0.0;
    std::unique_ptr<host::Patch> patch;
    for (auto _ : state) {
        // Loading (opening every instance) is not rendering.
        state.PauseTiming();
        patch.reset();
        try {
            patch = std::make_unique<host::Patch>(host::LoadPatch(path, options));
        } catch (const host::PatchError& error) {
            state.SkipWithError(error.what());
            return;
        }
        state.ResumeTiming();
        host::PatchGraph& graph = *patch->graph;
        for (int64_t done = 0; done < patch->length_samples;) done += graph.runBlock(patch->length_samples - done);
        for (size_t node = 0; node < graph.size(); ++node) module_seconds += graph.processingSeconds(static_cast<int>(node));
        graph_seconds += graph.runSeconds();
        audio_seconds += static_cast<double>(patch->length_samples) / patch->sample_rate;
    }
    if (graph_seconds <= 0.0) return;
    state.counters[kModulesShareCounter] = module_seconds / graph_seconds;
    state.counters[kRealTimeCounter] = audio_seconds / graph_seconds;
}

}  // namespace

void AddPatchCases() {
    for (const char* name : kExamplePatches) {
        const std::string path = std::string(SE_EXAMPLES_DIR) + "/" + name + ".json";
        benchmark::RegisterBenchmark((kPatchPrefix + name).c_str(),
                                     [path](benchmark::State& state) { RenderPatch(state, path); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
