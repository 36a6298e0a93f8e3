// The patch graph with the host's own filter engine: dependency order, shared
// buffers, statuses reaching connected inputs, and sleeping modules skipped.
#include <gtest/gtest.h>

#include <cmath>

#include "filter_engine.h"
#include "module_fixture.h"
#include "patch_graph.h"

using host::PatchGraph;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace patch_graph_test {
namespace {
constexpr int kAudioIn = 0, kA0 = 1, kFunction = 6, kAudioOut = 8;
constexpr int kBypass = 1, kIir = 2;

float Ramp(int64_t clock) { return 0.001f * static_cast<float>(clock % 1000); }
}  // namespace

TEST(PatchGraph, RunsSourcesFirstAndSharesTheirBuffersWithinTheBlock) {
    host::GraphOptions options;
    options.block_size = 32;
    options.record_outputs = true;
    PatchGraph graph(options);
    const auto& engine = host::FilterEngineLibrary();
    // Added sink first: the order must still run the source first.
    const int sink = graph.addNode("sink", engine);
    const int middle = graph.addNode("middle", engine);
    const int source = graph.addNode("source", engine);
    ASSERT_EQ(graph.connect(middle, kAudioOut, sink, kAudioIn), "");
    ASSERT_EQ(graph.connect(source, kAudioOut, middle, kAudioIn), "");
    graph.node(source).setChoice(kFunction, kBypass);
    graph.node(source).setSignal(kAudioIn, Ramp);
    graph.node(middle).setChoice(kFunction, kIir);
    graph.node(middle).setValue(kA0, 0.5f);  // halves
    graph.node(sink).setChoice(kFunction, kBypass);
    graph.open();
    EXPECT_EQ(graph.order(), (std::vector<int>{source, middle, sink}));
    EXPECT_EQ(graph.node(sink).buffer(kAudioIn), graph.node(middle).buffer(kAudioOut));

    graph.process(100);
    const auto& out = graph.node(sink).output(kAudioOut);
    ASSERT_EQ(out.size(), 100u);
    for (int64_t clock = 0; clock < 100; ++clock)  // no block of delay anywhere
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(clock)], 0.5f * Ramp(clock)) << clock;
}

TEST(PatchGraph, RejectsConnectionsBetweenIncompatiblePins) {
    PatchGraph graph;
    const auto& engine = host::FilterEngineLibrary();
    const int a = graph.addNode("a", engine);
    const int b = graph.addNode("b", engine);
    EXPECT_NE(graph.connect(a, kAudioIn, b, kAudioIn), "");      // from an input
    EXPECT_NE(graph.connect(a, kAudioOut, b, kAudioOut), "");    // to an output
    EXPECT_NE(graph.connect(a, kAudioOut, b, kFunction), "");    // samples into a choice
    EXPECT_EQ(graph.connect(a, kAudioOut, b, kAudioIn), "");
    EXPECT_NE(graph.connect(a, kAudioOut, b, kAudioIn), "");     // one source per input
}

TEST(PatchGraph, OutputStatusesReachConnectedInputsAtTheirClock) {
    host::GraphOptions options;
    options.block_size = 16;
    options.record_calls = true;
    PatchGraph graph(options);
    const auto& engine = host::FilterEngineLibrary();
    const int source = graph.addNode("source", engine);
    const int sink = graph.addNode("sink", engine);
    ASSERT_EQ(graph.connect(source, kAudioOut, sink, kAudioIn), "");
    graph.open();
    graph.process(40);
    graph.node(source).setChoiceAt(77, kFunction, kBypass);  // the engine reports its output again
    graph.process(40);

    std::vector<int64_t> clocks;
    for (const auto& delivered : graph.node(sink).deliveredEvents())
        if (delivered.event.event_type == EV_PIN_STATUS && delivered.event.target == kAudioIn)
            clocks.push_back(delivered.clock);
    // The sink's initial event, then one per report of the source: one for
    // each of its own initial events, and one at clock 77.
    std::vector<int64_t> reported;
    for (const auto& report : graph.node(source).statusReports()) reported.push_back(report.from_clock);
    ASSERT_EQ(reported.back(), 77);
    reported.insert(reported.begin(), 0);
    EXPECT_EQ(clocks, reported);
}

TEST(PatchGraph, ASleepingModuleIsSkippedUntilAnEventReachesIt) {
    auto panner = testing_support::LoadModule("panner");
    ASSERT_TRUE(panner);
    host::GraphOptions options;
    options.block_size = 64;
    options.record_outputs = true;
    PatchGraph graph(options);
    const int pan = graph.addNode("pan", *panner);
    const int audio = graph.node(pan).pinIndex("Audio_In");
    const int left = graph.node(pan).pinIndex("Left");
    graph.node(pan).setValue(audio, 0.0f);  // a static zero input: the outputs settle
    graph.open();
    graph.process(640);
    const int64_t calls_while_settling = graph.node(pan).processingCalls();
    EXPECT_LE(calls_while_settling, 3);  // asks to sleep after one block size, then is skipped
    EXPECT_TRUE(graph.node(pan).asleep());
    EXPECT_GE(graph.node(pan).skippedSamples(), 640 - 3 * 64);

    graph.node(pan).setValueAt(700, audio, 0.5f);  // wakes it, mid-block
    graph.process(128);
    EXPECT_GT(graph.node(pan).processingCalls(), calls_while_settling);
    const auto& out = graph.node(pan).output(left);
    ASSERT_EQ(out.size(), 768u);
    EXPECT_EQ(out[699], 0.0f);  // held while asleep
    EXPECT_FLOAT_EQ(out[700], 0.25f);  // "Balanced" at the centre: half the input
}

}  // namespace patch_graph_test
