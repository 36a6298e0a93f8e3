// modhost render PATCH -o OUT.wav: runs a patch and writes its outputs as a
// WAV file of float samples, then a summary of the sound and of the cost.
#include <CLI/CLI.hpp>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "commands.h"
#include "patch_file.h"

namespace modhost {

namespace {

struct RenderOptions {
    std::string patch;
    std::string output;
    std::string modules;
};

void ShowProgress(double fraction) {
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r  [%.*s%*s] %3d%%", filled, "########################################", kWidth - filled, "",
                 static_cast<int>(fraction * 100.0));
    std::fflush(stderr);
}

bool WriteWav(const std::string& path, const host::Patch& patch, std::string* error) {
    const size_t channels = patch.output_names.size();
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(patch.sample_rate));
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        *error = sf_strerror(nullptr);
        return false;
    }
    const size_t frames = patch.graph->tap(0).size();
    std::vector<float> interleaved(frames * channels);
    for (size_t c = 0; c < channels; ++c) {
        const std::vector<float>& samples = patch.graph->tap(static_cast<int>(c));
        for (size_t i = 0; i < frames; ++i) interleaved[i * channels + c] = samples[i];
    }
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames)) {
        *error = "short write";
        return false;
    }
    return true;
}

void PrintSummary(const host::Patch& patch, double wall_seconds) {
    const host::PatchGraph& graph = *patch.graph;
    std::printf("\n  %-24s %10s %10s %12s\n", "output", "peak", "RMS", "DC offset");
    for (size_t c = 0; c < patch.output_names.size(); ++c) {
        const std::vector<float>& samples = graph.tap(static_cast<int>(c));
        double peak = 0, squares = 0, sum = 0;
        for (float s : samples) {
            peak = std::max(peak, static_cast<double>(std::fabs(s)));
            squares += static_cast<double>(s) * s;
            sum += s;
        }
        const double n = std::max<size_t>(samples.size(), 1);
        std::printf("  %-24s %10.4f %10.4f %12.6f\n", patch.output_names[c].c_str(), peak, std::sqrt(squares / n),
                    sum / n);
    }
    double total = 0;
    for (size_t id = 0; id < graph.size(); ++id) total += graph.processingSeconds(static_cast<int>(id));
    std::printf("\n  %-24s %16s %10s\n", "instance", "processing time", "asleep");
    for (size_t id = 0; id < graph.size(); ++id) {
        auto& node = const_cast<host::PatchGraph&>(graph).node(static_cast<int>(id));
        const double share = total > 0 ? graph.processingSeconds(static_cast<int>(id)) / total : 0.0;
        const double asleep = static_cast<double>(node.skippedSamples()) / std::max<int64_t>(patch.length_samples, 1);
        std::printf("  %-24s %15.1f%% %9.1f%%\n", graph.nodeName(static_cast<int>(id)).c_str(), 100.0 * share,
                    100.0 * asleep);
    }
    const double audio_seconds = static_cast<double>(patch.length_samples) / patch.sample_rate;
    std::printf("\n  %.2f s of audio in %.3f s: %.1f times real time\n", audio_seconds, wall_seconds,
                wall_seconds > 0 ? audio_seconds / wall_seconds : 0.0);
}

int Render(const RenderOptions& options) {
    host::PatchLoadOptions load;
    load.module_directory = options.modules.empty() ? host::ExecutableDirectory() : options.modules;
    host::Patch patch;
    try {
        patch = host::LoadPatch(options.patch, load);
    } catch (const host::PatchError& error) {
        std::cerr << "modhost render: " << error.what() << "\n";
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const bool progress = isatty(STDERR_FILENO) && patch.length_samples > patch.sample_rate;
    const int64_t chunk = std::max<int64_t>(1, static_cast<int64_t>(patch.sample_rate / 10));
    for (int64_t done = 0; done < patch.length_samples;) {
        const int64_t step = std::min(chunk, patch.length_samples - done);
        patch.graph->process(step);
        done += step;
        if (progress) ShowProgress(static_cast<double>(done) / patch.length_samples);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (progress) std::fprintf(stderr, "\n");
    std::string error;
    if (!WriteWav(options.output, patch, &error)) {
        std::cerr << "modhost render: cannot write " << options.output << ": " << error << "\n";
        return 1;
    }
    std::printf("%s: %zu channel(s), %lld samples at %.0f Hz\n", options.output.c_str(), patch.output_names.size(),
                static_cast<long long>(patch.length_samples), patch.sample_rate);
    PrintSummary(patch, wall);
    return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, int& exit_code) {
    auto options = std::make_shared<RenderOptions>();
    auto* command = app.add_subcommand("render", "Render a patch file to a WAV file of float samples");
    command->add_option("PATCH", options->patch, "Patch file (JSON)")->required()->check(CLI::ExistingFile);
    command->add_option("-o,--output", options->output, "WAV file to write")->required();
    command->add_option("--modules", options->modules, "Folder of the module libraries (default: beside modhost)");
    command->callback([options, &exit_code] { exit_code = Render(*options); });
}

}  // namespace modhost
