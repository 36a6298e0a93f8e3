// Realtime and Economy: which input samples a block is computed from, where
// the results go, what the outputs are reported as, and when the module asks
// the host to let it sleep.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "biquad_fixture.h"

using reference::Coefficients;

namespace {

constexpr double kRate = 44100.0;

// A pitch that moves at every sample: around 4 V in Oct mode.
float PitchRamp(int64_t clock) { return 0.4f + 0.0005f * static_cast<float>(clock % 400); }
float ResRamp(int64_t clock) { return 0.1f + 0.002f * static_cast<float>(clock % 300); }
float GainRamp(int64_t clock) { return 0.2f + 0.003f * static_cast<float>(clock % 200); }

constexpr float kMarker = 123.0f;  // never a coefficient here

void MarkOutputs(host::Instance& instance, int32_t length) {
    for (int pin : kCoefficientPins) std::fill_n(instance.buffer(pin), length, kMarker);
}

std::vector<int64_t> SleepClocks(const host::Instance& instance) {
    std::vector<int64_t> clocks;
    for (const auto& call : instance.callsOf(HOST_SLEEP)) clocks.push_back(call.clock);
    return clocks;
}

enum class Shape { kPerSample, kFillBlock, kFirstSampleOnly };

}  // namespace

TEST_F(BiquadTest, QualityStreamingAndOutputSettingChooseTheBlockShape) {
    struct Row {
        int quality;
        bool pitch_streams;
        int engine_output;
        Shape shape;
        int status;
    } rows[] = {
        {kRealtime, true, kYes, Shape::kPerSample, PIN_STREAMING},
        {kRealtime, true, kNo, Shape::kPerSample, PIN_STREAMING},
        {kRealtime, false, kYes, Shape::kFillBlock, PIN_ONE_OFF},
        {kRealtime, false, kNo, Shape::kFillBlock, PIN_ONE_OFF},
        {kEconomy, true, kNo, Shape::kFillBlock, PIN_STREAMING},
        {kEconomy, true, kYes, Shape::kFirstSampleOnly, PIN_STREAMING},
        {kEconomy, false, kNo, Shape::kFillBlock, PIN_ONE_OFF},
        {kEconomy, false, kYes, Shape::kFirstSampleOnly, PIN_ONE_OFF},
    };
    const int32_t block = 32;
    for (const Row& row : rows) {
        Settings settings;
        settings.type = reference::kLpfB;
        settings.quality = row.quality;
        settings.engine_output = row.engine_output;
        settings.block = block;
        settings.honour_sleep = false;
        if (row.pitch_streams) settings.pitch_signal = PitchRamp;
        host::Instance& instance = Open(settings);
        instance.process(block);
        MarkOutputs(instance, block);
        instance.process(block);  // clocks 32 to 63

        const std::string where = "quality " + std::to_string(row.quality) + ", pitch streaming " +
                                  std::to_string(row.pitch_streams) + ", output " + std::to_string(row.engine_output);
        auto expected_at = [&](int64_t clock) {
            const float pitch = row.pitch_streams ? PitchRamp(clock) : settings.pitch;
            return reference::ForPitch(reference::kLpfB, reference::kOct, pitch, kRate, 0.0f, 0.5f);
        };
        for (int64_t clock = block; clock < 2 * block; ++clock) {
            const Coefficients actual = At(instance, clock);
            switch (row.shape) {
                case Shape::kPerSample:
                    EXPECT_EQ(reference::Mismatch(actual, expected_at(clock)), "") << where << " at " << clock;
                    break;
                case Shape::kFillBlock:
                    EXPECT_EQ(reference::Mismatch(actual, expected_at(block)), "") << where << " at " << clock;
                    break;
                case Shape::kFirstSampleOnly:
                    if (clock == block) {
                        EXPECT_EQ(reference::Mismatch(actual, expected_at(block)), "") << where;
                    } else {
                        for (int i = 0; i < 5; ++i) EXPECT_EQ(actual[i], kMarker) << where << " at " << clock;
                    }
                    break;
            }
        }
        if (row.shape == Shape::kPerSample) {
            EXPECT_NE(At(instance, block).a0, At(instance, block + 1).a0) << where;
        }
        for (int pin : kCoefficientPins) EXPECT_EQ(instance.lastStatus(pin), row.status) << where;
        // Streaming outputs never sleep; settled ones ask once a block size has passed.
        EXPECT_EQ(instance.callsOf(HOST_SLEEP).empty(), row.status == PIN_STREAMING) << where;
    }
}

TEST_F(BiquadTest, PerSampleModeReadsResonanceOncePerBlockOrEverySampleByType) {
    const int32_t block = 32;
    struct Case {
        int type;
        bool pitch_streams, res_streams, gain_streams;
        bool res_every_sample;
        int balancing;
        int cascade;
        float balance;  // the factor Auto applies for this type and cascade
    } cases[] = {
        // The block's first Res/Q holds while the pitch moves at every sample.
        {reference::kLpfA, true, true, false, false, kManual, 0, 1.0f},
        {reference::kHpfD, true, true, false, false, kManual, 0, 1.0f},
        {reference::kLpfE, true, true, false, false, kAuto, 2, 0.5195f},
        {reference::kNotch2, true, true, false, false, kManual, 0, 1.0f},
        // Res/Q at every sample, alone or with the pitch.
        {reference::kNotch, false, true, false, true, kManual, 0, 1.0f},
        {reference::kBpf, true, true, false, true, kManual, 0, 1.0f},
        {reference::kBpfPeak, false, true, false, true, kAuto, 2, 0.585f},
        {reference::kAllpass, true, true, false, true, kManual, 0, 1.0f},
        // Gain too.
        {reference::kParametric, false, true, true, true, kManual, 0, 1.0f},
        {reference::kParametric, true, false, true, true, kManual, 0, 1.0f},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.type = c.type;
        settings.block = block;
        settings.res = 0.3f;
        settings.gain = 0.7f;
        settings.balancing = c.balancing;
        settings.cascade = c.cascade;
        if (c.pitch_streams) settings.pitch_signal = PitchRamp;
        if (c.res_streams) settings.res_signal = ResRamp;
        if (c.gain_streams) settings.gain_signal = GainRamp;
        host::Instance& instance = Open(settings);
        instance.process(3 * block);
        for (int64_t clock = 0; clock < 3 * block; ++clock) {
            const int64_t block_start = clock - clock % block;
            const float pitch = c.pitch_streams ? PitchRamp(clock) : settings.pitch;
            const float res = !c.res_streams ? settings.res : c.res_every_sample ? ResRamp(clock) : ResRamp(block_start);
            const float gain = c.gain_streams ? GainRamp(clock) : settings.gain;
            const auto expected = reference::ForPitch(c.type, reference::kOct, pitch, kRate, res, gain, c.balance);
            EXPECT_EQ(reference::Mismatch(At(instance, clock), expected), "")
                << reference::TypeName(c.type) << " at " << clock;
        }
        EXPECT_TRUE(instance.callsOf(HOST_SLEEP).empty()) << reference::TypeName(c.type);
    }
}

TEST_F(BiquadTest, CallsThatStartInsideABufferReadFromTheirStartOffset) {
    // Events in the middle of the host's blocks cut them into calls that
    // start at offsets above 0. What a call holds for its whole length (the
    // Res/Q of the per-sample low- and high-pass types, everything in once-
    // per-block mode) comes from the samples at its own start offset.
    const int32_t block = 64;
    const std::vector<int64_t> event_clocks = {100, 150, 230};
    const std::set<int64_t> call_starts = {0, 64, 100, 128, 150, 192, 230};
    struct Case {
        int type;
        int quality;
        bool res_every_sample;  // in per-sample mode
    } cases[] = {
        {reference::kLpfA, kRealtime, false},
        {reference::kNotch2, kRealtime, false},
        {reference::kParametric, kRealtime, true},
        {reference::kHpfC, kEconomy, false},
        {reference::kParametric, kEconomy, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.type = c.type;
        settings.quality = c.quality;
        settings.engine_output = kNo;
        settings.block = block;
        settings.pitch_signal = PitchRamp;
        settings.res_signal = ResRamp;
        settings.gain_signal = GainRamp;
        host::Instance& instance = Open(settings);
        // Cascade events change nothing under Manual balancing but cut blocks.
        for (int64_t clock : event_clocks) instance.setChoiceAt(clock, kCascade, 0);
        instance.process(4 * block);

        int64_t call_start = 0;
        for (int64_t clock = 0; clock < 4 * block; ++clock) {
            if (call_starts.count(clock) != 0) call_start = clock;
            const bool per_sample = c.quality == kRealtime;
            const int64_t controls_at = per_sample ? clock : call_start;
            const int64_t res_at = per_sample && c.res_every_sample ? clock : call_start;
            const auto expected = reference::ForPitch(c.type, reference::kOct, PitchRamp(controls_at), kRate,
                                                      ResRamp(res_at), GainRamp(controls_at));
            EXPECT_EQ(reference::Mismatch(At(instance, clock), expected), "")
                << reference::TypeName(c.type) << ", quality " << c.quality << ", at " << clock;
        }
    }
}

TEST_F(BiquadTest, EconomyHoldsEachBlocksFirstSampleAndNeverSleepsWhileStreaming) {
    const int32_t block = 64;
    Settings settings;
    settings.type = reference::kHpfC;
    settings.quality = kEconomy;
    settings.engine_output = kNo;
    settings.block = block;
    settings.pitch_signal = PitchRamp;
    settings.res_signal = ResRamp;
    host::Instance& instance = Open(settings);
    instance.process(10 * block);
    for (int64_t clock = 0; clock < 10 * block; ++clock) {
        const int64_t first = clock - clock % block;
        const auto expected =
            reference::ForPitch(reference::kHpfC, reference::kOct, PitchRamp(first), kRate, ResRamp(first), 0.5f);
        EXPECT_EQ(reference::Mismatch(At(instance, clock), expected), "") << clock;
    }
    for (int pin : kCoefficientPins) EXPECT_EQ(instance.lastStatus(pin), PIN_STREAMING);
    EXPECT_TRUE(instance.callsOf(HOST_SLEEP).empty());
    EXPECT_FALSE(instance.asleep());
}

TEST_F(BiquadTest, EconomyForTheEngineWritesBufferPositionZeroWhateverTheStart) {
    // The engine reads the first sample of each buffer: a call on [32, 64)
    // computes from the inputs at 32 and writes position 0 alone, outside the
    // call's own range by design.
    const int32_t block = 64;
    Settings settings;
    settings.type = reference::kLpfD;
    settings.quality = kEconomy;
    settings.engine_output = kYes;
    settings.block = block;
    settings.honour_sleep = false;  // settled: the host would skip the call
    host::Instance& instance = Open(settings);
    AllowViolations(instance);
    instance.process(block);
    ASSERT_TRUE(instance.bufferViolations().empty());

    MarkOutputs(instance, block);
    instance.buffer(kPitch)[32] = 0.62f;
    instance.processCall(32, 32);
    const auto expected = reference::ForPitch(reference::kLpfD, reference::kOct, 0.62f, kRate, 0.0f, 0.5f);
    Coefficients at_zero;
    for (int i = 0; i < 5; ++i) at_zero[i] = instance.buffer(kCoefficientPins[i])[0];
    EXPECT_EQ(reference::Mismatch(at_zero, expected), "");
    for (int pin : kCoefficientPins)
        for (int i = 1; i < block; ++i) ASSERT_EQ(instance.buffer(pin)[i], kMarker) << "pin " << pin << " at " << i;
    // The host sees exactly the five writes at position 0.
    ASSERT_EQ(instance.bufferViolations().size(), 5u);
    for (const std::string& violation : instance.bufferViolations())
        EXPECT_NE(violation.find("sample 0 written by a call on [32, 64)"), std::string::npos) << violation;
}

TEST_F(BiquadTest, SettledOutputsAskToSleepOnceTheOpenBlockSizeHasPassedSinceTheLastEvent) {
    // The module counts the block size it was opened with; the host calls in
    // blocks of its own and keeps calling after each request. Every case
    // then sees an empty call (which counts nothing) and a Gain event (which
    // starts the count again). Clocks are those of the calls that ask.
    struct SleepCase {
        const char* what;
        int type;
        int32_t open_block;  // what the host sent before the open
        int32_t host_block;
        int32_t calls_before_switch_off;  // -1: stays active
        int32_t calls;
        std::vector<int64_t> asks;
        int32_t calls_after_event;
        std::vector<int64_t> asks_after_event;  // all requests so far
    };
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    const SleepCase cases[] = {
        // Totals 256, 512, 768, 1024 (asks), then every call.
        {"LPF B", reference::kLpfB, 1000, 256, -1, 6, {768, 1024, 1280}, 4, {768, 1024, 1280, 2304}},
        {"Off", reference::kOff, 1000, 256, -1, 6, {768, 1024, 1280}, 4, {768, 1024, 1280, 2304}},
        {"Bypass", reference::kBypass, 1000, 256, -1, 6, {768, 1024, 1280}, 4, {768, 1024, 1280, 2304}},
        // A nonsense block size: the count is over from the first call and
        // must not wrap round to a long wait.
        {"LPF B, block size -1", reference::kLpfB, -1, 64, -1, 3, {0, 64, 128}, 2, {0, 64, 128, 192, 256}},
        {"Off, block size -1", reference::kOff, -1, 64, -1, 3, {0, 64, 128}, 2, {0, 64, 128, 192, 256}},
        {"Off, lowest block size", reference::kOff, kLowest, 64, -1, 3, {0, 64, 128}, 2, {0, 64, 128, 192, 256}},
        {"LPF B, lowest block size", reference::kLpfB, kLowest, 64, -1, 3, {0, 64, 128}, 2, {0, 64, 128, 192, 256}},
        // Active OFF after one call, the pitch streaming (which does not keep
        // an inactive module awake): 1024 samples after the switch-off.
        {"switched off", reference::kLpfA, 1024, 300, 1, 5, {1200, 1500}, 4, {1200, 1500, 2700}},
    };
    for (const SleepCase& c : cases) {
        SCOPED_TRACE(c.what);
        host::InstanceOptions options;
        options.block_size = c.host_block;
        options.send_rate_and_block = false;
        options.honour_sleep = false;
        host::Instance& instance = Make(options);
        instance.setChoice(kType, c.type);
        instance.setChoice(kEngineOutput, kNo);
        if (c.calls_before_switch_off >= 0) {
            instance.setSignal(kPitch, PitchRamp);
        } else {
            instance.setValue(kPitch, 0.5f);
        }
        instance.dispatch(DISPATCH_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
        instance.dispatch(DISPATCH_SET_BLOCK_SIZE, 0, c.open_block);
        instance.open();
        int64_t switched_off_at = 0;
        if (c.calls_before_switch_off >= 0) {
            instance.process(static_cast<int64_t>(c.calls_before_switch_off) * c.host_block);
            switched_off_at = instance.clock();
            instance.setChoice(kActive, 0);
        }
        instance.process(static_cast<int64_t>(c.calls) * c.host_block);
        EXPECT_EQ(SleepClocks(instance), c.asks);
        instance.processCall(0, 0);
        EXPECT_EQ(SleepClocks(instance), c.asks);
        instance.sendStatus(kGain, PIN_ONE_OFF);
        instance.process(static_cast<int64_t>(c.calls_after_event) * c.host_block);
        EXPECT_EQ(SleepClocks(instance), c.asks_after_event);
        for (const auto& call : instance.callsOf(HOST_SLEEP)) EXPECT_TRUE(call.during_processing);
        // Settled: one value on every output from the switch-off (or the
        // start) on, and zeros once switched off.
        for (int pin : kCoefficientPins) {
            const std::vector<float>& samples = instance.output(pin);
            const auto settled = samples.begin() + switched_off_at;
            EXPECT_EQ(std::count(settled, samples.end(), *settled), samples.end() - settled) << "pin " << pin;
            if (c.calls_before_switch_off >= 0) {
                EXPECT_EQ(*settled, 0.0f) << "pin " << pin;
            }
        }
    }
}

TEST_F(BiquadTest, OutputsSettleWhenTheLastControlStopsStreaming) {
    const int32_t block = 128;
    for (int quality : {kRealtime, kEconomy}) {
        Settings settings;
        settings.type = reference::kLpfB;
        settings.quality = quality;
        settings.block = block;
        settings.pitch_signal = PitchRamp;
        settings.gain_signal = GainRamp;  // counts although LPF B ignores Gain
        host::Instance& instance = Open(settings);
        instance.process(4 * block);
        for (int pin : kCoefficientPins) EXPECT_EQ(instance.lastStatus(pin), PIN_STREAMING);
        instance.setValue(kPitch, 0.5f);
        instance.process(4 * block);
        for (int pin : kCoefficientPins) EXPECT_EQ(instance.lastStatus(pin), PIN_STREAMING) << "Gain still streams";
        EXPECT_TRUE(instance.callsOf(HOST_SLEEP).empty());
        instance.setValue(kGain, 0.5f);
        instance.process(4 * block);
        for (int pin : kCoefficientPins) EXPECT_EQ(instance.lastStatus(pin), PIN_ONE_OFF);
        // The host honours the request and skips the module from then on.
        ASSERT_EQ(instance.callsOf(HOST_SLEEP).size(), 1u) << quality;
        EXPECT_EQ(instance.callsOf(HOST_SLEEP)[0].clock, 8 * block);
        EXPECT_TRUE(instance.asleep());
        EXPECT_EQ(instance.skippedSamples(), 3 * block);
    }
}

TEST_F(BiquadTest, PerSampleCallsWithAnOddStartAndLengthWriteEverySampleOfTheirRange) {
    // Two samples are computed side by side and an odd one alone: calls
    // that start and end on odd offsets, down to a single sample, each
    // checked value by value, and nothing outside the call written.
    const int32_t block = 64;
    struct Call {
        int32_t start, count;
    } calls[] = {{1, 1}, {3, 7}, {5, 2}, {11, 13}, {0, 1}, {63, 1}, {0, 63}};
    for (int type = reference::kLpfA; type < reference::kTypeCount; ++type) {
        Settings settings;
        settings.type = type;
        settings.block = block;
        settings.honour_sleep = false;
        settings.pitch_signal = PitchRamp;
        settings.res_signal = ResRamp;
        settings.gain_signal = GainRamp;
        host::Instance& instance = Open(settings);
        instance.process(block);
        for (const Call& call : calls) {
            // The host's present buffers: each sample its own cutoff.
            for (int32_t i = 0; i < block; ++i) {
                instance.buffer(kPitch)[i] = PitchRamp(7 * i + call.start);
                instance.buffer(kRes)[i] = ResRamp(3 * i);
                instance.buffer(kGain)[i] = GainRamp(5 * i);
            }
            MarkOutputs(instance, block);
            instance.processCall(call.start, call.count);
            const bool res_every_sample = type >= reference::kBpf && type != reference::kNotch2;
            for (int32_t i = 0; i < block; ++i) {
                const std::string where = std::string(reference::TypeName(type)) + ", call [" +
                                          std::to_string(call.start) + ", +" + std::to_string(call.count) +
                                          "), sample " + std::to_string(i);
                Coefficients actual;
                for (int k = 0; k < 5; ++k) actual[k] = instance.buffer(kCoefficientPins[k])[i];
                if (i < call.start || i >= call.start + call.count) {
                    for (int k = 0; k < 5; ++k) ASSERT_EQ(actual[k], kMarker) << where;
                    continue;
                }
                const float res = instance.buffer(kRes)[res_every_sample ? i : call.start];
                const auto expected = reference::ForPitch(type, reference::kOct, instance.buffer(kPitch)[i], kRate, res,
                                                          instance.buffer(kGain)[i]);
                EXPECT_EQ(reference::Mismatch(actual, expected), "") << where;
            }
        }
        EXPECT_TRUE(instance.bufferViolations().empty()) << instance.bufferViolations().front();
    }
}
