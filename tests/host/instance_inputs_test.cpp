// The driver's inputs: every sample carries the data in force at its clock,
// however the blocks fall, a processing call is cut only where an event
// falls, and a sleeping module's outputs hold. Seen through the host's own
// filter engine in Bypass, which copies its input to its output.
#include <gtest/gtest.h>

#include <cmath>

#include "filter_engine.h"
#include "instance.h"

namespace {

constexpr int kAudioIn = 0, kFunction = 6, kAudioOut = 8;
constexpr int kBypass = 1;
constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The input's data, as the test sets it, computed here in double.
double Expected(int64_t t) {
    if (t < 100) return 0.25;
    if (t < 300) return 0.1 + 0.5 * std::sin(kTwoPi * 441.0 * static_cast<double>(t) / kRate);
    if (t < 400) return -0.5;
    if (t < 450) return -1.0 + 2.0 * std::min(1.0, static_cast<double>(t) / 1000.0);
    return 0.25;
}

std::unique_ptr<host::Instance> Engine(int32_t block) {
    host::InstanceOptions options;
    options.sample_rate = static_cast<float>(kRate);
    options.block_size = block;
    auto engine = std::make_unique<host::Instance>(host::FilterEngineLibrary(), options);
    engine->setChoice(kFunction, kBypass);
    engine->setValue(kAudioIn, 0.25f);
    engine->open();
    engine->setSignalAt(100, kAudioIn, host::Signal::Sine(441.0, 0.5, 0.1, kRate));
    engine->setValueAt(300, kAudioIn, -0.5f);
    engine->setValueAt(301, kAudioIn, -0.5f);  // the same value again
    engine->setSignalAt(400, kAudioIn, host::Signal::Ramp(-1.0, 1.0, 0, 1000));
    engine->setValueAt(450, kAudioIn, 0.25f);  // the first value again, after a signal
    return engine;
}

}  // namespace

TEST(InstanceInputs, EverySampleCarriesTheDataInForceAtItsClock) {
    for (int32_t block : {1, 7, 64, 512}) {
        SCOPED_TRACE(::testing::Message() << "block " << block);
        auto engine = Engine(block);
        engine->process(600);
        // The host writes into the input's buffer behind the driver's back:
        // the next block has the input's data again.
        float* input = engine->buffer(kAudioIn);
        for (int32_t i = 0; i < block; ++i) input[i] = 9.0f;
        engine->process(200);
        const std::vector<float>& out = engine->output(kAudioOut);
        ASSERT_EQ(out.size(), 800u);
        for (int64_t t = 0; t < 800; ++t)
            ASSERT_NEAR(out[static_cast<size_t>(t)], Expected(t), 2e-7) << "clock " << t;
        EXPECT_TRUE(engine->bufferViolations().empty());
    }
}

TEST(InstanceInputs, CallsAreCutOnlyWhereAnEventFalls) {
    auto engine = Engine(64);
    engine->process(600);
    // Ten blocks of 64 (the last of 24), each cut at the changes inside it:
    // 100, 300, 301, 400 and 450.
    EXPECT_EQ(engine->processingCalls(), 10 + 5);
}

TEST(InstanceInputs, ASineStaysOnItsFormulaAfterHoursOfClock) {
    const host::Signal sine = host::Signal::Sine(1000.3, 0.4, -0.05, kRate);
    const int64_t clock = int64_t{3} * 3600 * 44100 + 17;  // three hours in
    std::vector<float> block(4093);  // eight lanes at a time, then a tail of five
    sine.fill(clock, block.data(), static_cast<int32_t>(block.size()));
    for (size_t i = 0; i < block.size(); ++i) {
        const double cycles = 1000.3 * static_cast<double>(clock + static_cast<int64_t>(i)) / kRate;
        const double expected = -0.05 + 0.4 * std::sin(kTwoPi * (cycles - std::floor(cycles)));
        ASSERT_NEAR(block[i], expected, 1e-7) << i;
    }
}
