// modhost render PATCH -o OUT.wav: runs a patch and streams its outputs into
// a WAV file of float samples block by block, then prints a summary of the
// sound and of the cost.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <vector>

#include "call_clock.h"
#include "commands.h"
#include "patch_file.h"
#include "terminal.h"
#include "wav_stream.h"

namespace modhost {

namespace {

// The SIGINT handler sets this, and the render loop polls it once per block. A volatile
// sig_atomic_t is the kind of object a handler may store into.
volatile std::sig_atomic_t g_interrupted = 0;

// Only records the interrupt; the loop stops after the current block, and Render then reports the
// file not written.
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Draws a 40-cell bar followed by the percentage. "%.*s" takes filled marks from the 40 '#', "%*s"
// pads the rest with spaces, and the carriage return redraws the same line. Example: 0.25 gives 10
// marks, 30 spaces and " 25%". Render passes done / length, which is at most 1.
void ShowProgress(double fraction) {
    constexpr int kWidth = 40;
    const int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r  [%.*s%*s] %3d%%", filled, "########################################", kWidth - filled, "",
                 static_cast<int>(fraction * 100.0));
    std::fflush(stderr);
}

// Peak, RMS and DC offset of one output, gathered as the blocks pass. The
// sums run in four lanes, so that a long render does not wait on one chain of
// additions per sample; they differ from one running sum only in rounding,
// far below what the summary prints.
struct OutputLevels {
    static constexpr int kLanes = 4;
    float peak = 0.0f;
    // Per-lane sums of squares and of samples, kept in double, give the RMS and the DC offset.
    // peak is the largest absolute sample seen.
    double squares[kLanes] = {}, sums[kLanes] = {};

    void addBlock(const float* samples, int32_t count) {
        // Local copies in registers: the compiler cannot tell that the
        // samples do not alias these members.
        float block_peak = peak;
        double square0 = squares[0], square1 = squares[1], square2 = squares[2], square3 = squares[3];
        double sum0 = sums[0], sum1 = sums[1], sum2 = sums[2], sum3 = sums[3];
        int32_t i = 0;
        // Samples i to i+3 go to lanes 0 to 3, and a tail of fewer than four all goes to lane 0.
        // Ten samples fill each lane twice and then add samples 8 and 9 to lane 0.
        for (; i + kLanes <= count; i += kLanes) {
            const double a = samples[i], b = samples[i + 1], c = samples[i + 2], d = samples[i + 3];
            block_peak = std::max(block_peak, std::max(std::max(std::fabs(samples[i]), std::fabs(samples[i + 1])),
                                                       std::max(std::fabs(samples[i + 2]), std::fabs(samples[i + 3]))));
            square0 += a * a;
            square1 += b * b;
            square2 += c * c;
            square3 += d * d;
            sum0 += a;
            sum1 += b;
            sum2 += c;
            sum3 += d;
        }
        for (; i < count; ++i) {
            const double a = samples[i];
            block_peak = std::max(block_peak, std::fabs(samples[i]));
            square0 += a * a;
            sum0 += a;
        }
        peak = block_peak;
        squares[0] = square0, squares[1] = square1, squares[2] = square2, squares[3] = square3;
        sums[0] = sum0, sums[1] = sum1, sums[2] = sum2, sums[3] = sum3;
    }
    // The lanes are combined pairwise, in the same order every time.
    double squareSum() const { return (squares[0] + squares[1]) + (squares[2] + squares[3]); }
    double sum() const { return (sums[0] + sums[1]) + (sums[2] + sums[3]); }
};

// `seconds_per_tick`: the call clock's tick measured over the whole render.
void PrintSummary(const host::Patch& patch, const std::vector<OutputLevels>& levels, double wall_seconds,
                  double seconds_per_tick, int64_t file_writes) {
    const host::PatchGraph& graph = *patch.graph;
    // The patch length is the divisor for RMS, DC offset and the asleep share. It is at least 1,
    // so an empty patch does not divide by zero.
    const double n = static_cast<double>(std::max<int64_t>(patch.length_samples, 1));
    std::printf("\n  %-24s %10s %10s %12s\n", "output", "peak", "RMS", "DC offset");
    for (size_t c = 0; c < patch.output_names.size(); ++c)
        std::printf("  %-24s %10.4f %10.4f %12.6f\n", patch.output_names[c].c_str(), levels[c].peak,
                    std::sqrt(levels[c].squareSum() / n), levels[c].sum() / n);
    // Shares are ratios of ticks; seconds use the tick measured over the render.
    double modules = 0;
    // Every instance's processing seconds summed; each instance's share is its part of this total.
    for (size_t id = 0; id < graph.size(); ++id) modules += graph.processingSeconds(static_cast<int>(id));
    std::printf("\n  %-24s %16s %10s\n", "instance", "processing time", "asleep");
    for (size_t id = 0; id < graph.size(); ++id) {
        // node() is reached through const_cast on the const graph; only skippedSamples is read
        // from it.
        auto& node = const_cast<host::PatchGraph&>(graph).node(static_cast<int>(id));
        const double share = modules > 0 ? graph.processingSeconds(static_cast<int>(id)) / modules : 0.0;
        // Skipped samples over the patch length: 48000 skipped of 96000 prints 50.0% asleep.
        const double asleep = static_cast<double>(node.skippedSamples()) / n;
        std::printf("  %-24s %15.1f%% %9.1f%%\n", graph.nodeName(static_cast<int>(id)).c_str(), 100.0 * share,
                    100.0 * asleep);
    }
    const double audio_seconds = n / patch.sample_rate;
    // The graph's run ticks are turned into seconds with the tick length measured over the whole
    // render.
    const double run_seconds = static_cast<double>(graph.runTicks()) * seconds_per_tick;
    std::printf("\n  modules: %.1f%% of the %.3f s the patch graph ran\n",
                graph.runSeconds() > 0 ? 100.0 * modules / graph.runSeconds() : 0.0, run_seconds);
    std::printf("  %.2f s of audio in %.3f s: %.1f times real time; %lld writes to the file\n", audio_seconds,
                wall_seconds, wall_seconds > 0 ? audio_seconds / wall_seconds : 0.0,
                static_cast<long long>(file_writes));
}

int Fail(const std::string& what) {
    std::cerr << "modhost render: " << what << "\n";
    return 1;
}

}  // namespace

// Loads the patch, where a PatchError ends with status 1, and opens the WAV file at the patch's
// rate with one channel per output. It then runs the graph block by block until the length is
// reached or SIGINT arrives. Each block's taps feed both the levels and the file. Once installed,
// the previous SIGINT handler is restored before each return.
int Render(const RenderOptions& options) {
    host::PatchLoadOptions load;
    // Without --modules, module libraries are looked for in modhost's own directory.
    load.module_directory = options.modules.empty() ? host::ExecutableDirectory() : options.modules;
    load.seconds = options.seconds;
    load.keep_taps = false;  // the blocks go to the file as they come
    host::Patch patch;
    try {
        patch = host::LoadPatch(options.patch, load);
    } catch (const host::PatchError& error) {
        return Fail(error.what());
    }
    const auto channels = static_cast<int>(patch.output_names.size());
    WavStream wav;
    std::string error;
    if (!wav.open(options.output, static_cast<int>(patch.sample_rate), channels, &error))
        return Fail("cannot write " + options.output + ": " + error);

    g_interrupted = 0;
    auto previous = std::signal(SIGINT, OnInterrupt);
    const auto started = std::chrono::steady_clock::now();
    const uint64_t started_ticks = host::CallClockTicks();
    // Progress shows only on a terminal and only for patches longer than one second of audio. It
    // is redrawn about every tenth of a second of audio, with the step at least 1 sample.
    const bool progress = StandardErrorIsTerminal() && patch.length_samples > patch.sample_rate;
    const auto progress_step = std::max<int64_t>(1, static_cast<int64_t>(patch.sample_rate / 10));
    std::vector<OutputLevels> levels(static_cast<size_t>(channels));
    std::vector<const float*> taps(static_cast<size_t>(channels));
    int64_t done = 0, next_progress = 0;
    while (done < patch.length_samples && !g_interrupted) {
        // runBlock gets the samples still left and returns the block's length. That count drives
        // the levels, the file write and done, and the taps are read before the next block runs.
        const int32_t length = patch.graph->runBlock(patch.length_samples - done);
        for (int c = 0; c < channels; ++c) {
            taps[static_cast<size_t>(c)] = patch.graph->tapBlock(c);
            levels[static_cast<size_t>(c)].addBlock(taps[static_cast<size_t>(c)], length);
        }
        // A failed write restores the handler and ends the progress line before reporting.
        if (!wav.writeChannels(taps.data(), length, &error)) {
            std::signal(SIGINT, previous);
            if (progress) std::fprintf(stderr, "\n");
            return Fail("cannot write " + options.output + ": " + error);
        }
        done += length;
        if (progress && done >= next_progress) {
            ShowProgress(static_cast<double>(done) / patch.length_samples);
            next_progress = done + progress_step;
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Call-clock ticks over the same span as wall. wall / ticks then gives the tick length
    // PrintSummary uses, or 0 when no tick passed.
    const uint64_t ticks = host::CallClockTicks() - started_ticks;
    std::signal(SIGINT, previous);
    if (progress) std::fprintf(stderr, "\n");
    // After an interrupt, finish is skipped and the summary is not printed.
    if (g_interrupted) return Fail("interrupted; " + options.output + " not written");
    if (!wav.finish(&error)) return Fail("cannot write " + options.output + ": " + error);
    std::printf("%s: %d channel(s), %lld samples at %.0f Hz\n", options.output.c_str(), channels,
                static_cast<long long>(patch.length_samples), patch.sample_rate);
    // The file-write count reported is whatever the WAV stream counted while it wrote the blocks.
    PrintSummary(patch, levels, wall, ticks > 0 ? wall / static_cast<double>(ticks) : 0.0, wav.fileWrites());
    return 0;
}

}  // namespace modhost
