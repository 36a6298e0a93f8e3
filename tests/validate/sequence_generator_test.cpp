// The sequence generator keeps to the rules a comparison needs, and a seed
// or a fuzzer's bytes always give the same sequence.
#include <gtest/gtest.h>

#include <cmath>

#include "sequence_generator.h"
#include "sequence_signal.h"

namespace {

using validation::ActionKind;
using validation::PinData;
using validation::Sequence;

// Five pins whose index matches their place: pin 4 is the only output, pin 3 the only DT_CHOICE
// pin and the others DT_FSAMPLE. The sane test below expects pin 3's list to give only 0, 1 or 7,
// so A and B take their places on the list and C takes the 7 it names.
std::vector<host::PinInfo> Pins() {
    std::vector<host::PinInfo> pins(5);
    const char* names[] = {"In", "Level", "Time", "Mode", "Out"};
    for (int i = 0; i < 5; ++i) {
        pins[i].index = i;
        pins[i].name = names[i];
        pins[i].direction = i == 4 ? DR_OUT : DR_IN;
        pins[i].datatype = i == 3 ? DT_CHOICE : DT_FSAMPLE;
    }
    // The sane test holds every value of this pin, constant or stream, within -0.5 to 0.5.
    pins[1].value_list = "5,-5,5,-5";
    pins[3].value_list = "A,B,C=7";
    return pins;
}

// Rules the splittable test checks in every sequence: pin 0 held at the constant 0.25, pin 3 never
// given choice 7, and pin 2 fed only constants because it is read once per call.
validation::ModuleTraits Traits() {
    validation::ModuleTraits traits;
    traits.comparable_rules = {{0, validation::PinRule::kFixedValue, 0.25f, 0},
                               {3, validation::PinRule::kAvoidChoice, 0.0f, 7}};
    traits.read_once_per_call = {2};
    return traits;
}

// Every value a pin is given: its initial data, then the data of each of its pin events in order,
// leaving out events whose status is PIN_STOPPED. The pin must be a valid index into the
// sequence's initial data.
std::vector<PinData> DataOf(const Sequence& sequence, int pin) {
    std::vector<PinData> data{sequence.initial[pin]};
    for (const validation::Action& action : sequence.actions)
        if (action.kind == ActionKind::kPinEvent && action.pin == pin && action.status != PIN_STOPPED)
            data.push_back(action.data);
    return data;
}

TEST(SequenceGenerator, SplittableSequencesKeepTheRules) {
    const auto pins = Pins();
    const auto traits = Traits();
    validation::GeneratorSettings settings;
    settings.style = validation::SequenceStyle::kSplittable;
    // Three hundred seeds, each with a fresh RandomEntropy, so a rule broken only now and then
    // still shows.
    for (uint64_t seed = 0; seed < 300; ++seed) {
        validation::RandomEntropy entropy(seed);
        const Sequence sequence = validation::GenerateSequence(entropy, pins, traits, settings);
        for (const PinData& data : DataOf(sequence, 0)) {
            EXPECT_EQ(data.kind, PinData::kConstant);
            EXPECT_EQ(data.constant, 0.25f);
        }
        for (const PinData& data : DataOf(sequence, 2)) EXPECT_EQ(data.kind, PinData::kConstant) << "read once per call";
        for (const PinData& data : DataOf(sequence, 3)) EXPECT_NE(data.choice, 7);
        for (const validation::Action& action : sequence.actions) {
            // A splittable sequence holds no block-end action, and no action of any kind names the
            // output pin 4.
            EXPECT_NE(action.kind, ActionKind::kBlockEnd);
            EXPECT_NE(action.pin, 4) << "an output pin got an event";
        }
    }
}

TEST(SequenceGenerator, SaneSequencesStayInsideRangesAndLists) {
    const auto pins = Pins();
    validation::GeneratorSettings settings;
    settings.style = validation::SequenceStyle::kSane;
    for (uint64_t seed = 0; seed < 300; ++seed) {
        validation::RandomEntropy entropy(seed);
        // Empty traits here, so only the pins' own lists and the sane style limit the values.
        const Sequence sequence = validation::GenerateSequence(entropy, pins, validation::ModuleTraits{}, settings);
        for (const PinData& data : DataOf(sequence, 1)) {
            EXPECT_TRUE(data.sane);
            if (data.kind == PinData::kConstant) {
                EXPECT_GE(data.constant, -0.5f);
                EXPECT_LE(data.constant, 0.5f);
            } else {
                for (int64_t clock = 0; clock < 64; ++clock) {
                    EXPECT_GE(data.stream.valueAt(clock), -0.5f);
                    EXPECT_LE(data.stream.valueAt(clock), 0.5f);
                }
            }
        }
        for (const PinData& data : DataOf(sequence, 3))
            EXPECT_TRUE(data.choice == 0 || data.choice == 1 || data.choice == 7) << data.choice;
        EXPECT_GE(sequence.sample_rate, 8000.0f);
        EXPECT_LE(sequence.sample_rate, 384000.0f);
        EXPECT_GE(sequence.block_size, 1);
        EXPECT_LE(sequence.block_size, 4096);
    }
}

// Two ByteEntropy readers over the same bytes must give equal sequences under strict settings.
TEST(SequenceGenerator, TheSameBytesGiveTheSameSequence) {
    const auto pins = Pins();
    const uint8_t bytes[] = {1, 2, 3, 4, 200, 100, 50, 25, 12, 6, 3, 1, 99, 98, 97, 96, 7, 7, 7, 7};
    validation::GeneratorSettings settings;
    settings.strict = true;
    validation::ByteEntropy first(bytes, sizeof bytes);
    validation::ByteEntropy second(bytes, sizeof bytes);
    const Sequence a = validation::GenerateSequence(first, pins, validation::ModuleTraits{}, settings);
    const Sequence b = validation::GenerateSequence(second, pins, validation::ModuleTraits{}, settings);
    // The whole sequence is compared by its text, then action by action, so a difference names the
    // first action that differs.
    EXPECT_EQ(a.describe(), b.describe());
    ASSERT_EQ(a.actions.size(), b.actions.size());
    for (size_t i = 0; i < a.actions.size(); ++i) EXPECT_EQ(a.actions[i].describe(), b.actions[i].describe());
}

// The sine stream is the library's sine of the clock, to float precision,
// at the shortest and longest periods and across the clock's wrap.
TEST(SequenceSignal, TheSineStreamFollowsTheSineOfTheClock) {
    constexpr double kTwoPi = 6.283185307179586;
    for (const uint32_t seed : {0u, 1u, 4095u, 12345u, 0xFFFFFFFFu}) {
        const validation::SeededStream stream{validation::SignalKind::kSine, -2.0f, 6.0f, seed};
        // The period is 16 plus the seed modulo 4096: seed 0 gives the shortest, 16, while 4095
        // and 0xFFFFFFFF both give the longest, 4111, and 12345 gives 73.
        const double period = 16.0 + seed % 4096u;
        // Clocks 0, 4, 8, 12 and 16 fall on quarter periods of the 16-sample sine, and 1000002 to
        // 1000004 straddle the clock's wrap.
        for (const int64_t clock : {int64_t{0}, int64_t{1}, int64_t{3}, int64_t{4}, int64_t{7}, int64_t{8},
                                    int64_t{12}, int64_t{15}, int64_t{16}, int64_t{1001}, int64_t{1000002},
                                    int64_t{1000003}, int64_t{1000004}, int64_t{123456789}}) {
            // The clock wraps at 1000003, so clock 1000003 gives what clock 0 gives; the range -2
            // to 6 gives the centre 2 and the swing 4.
            const double expected = 2.0 + 4.0 * std::sin(kTwoPi * static_cast<double>(clock % 1000003) / period);
            EXPECT_NEAR(stream.valueAt(clock), expected, 4e-6) << "seed " << seed << ", clock " << clock;
        }
    }
}

// A run filled at once holds what each clock gives alone, for every kind,
// across period boundaries and the sine's wrap of the clock.
TEST(SequenceSignal, ARunHoldsTheValueOfEachClock) {
    using validation::SignalKind;
    for (const SignalKind kind :
         {SignalKind::kNoise, SignalKind::kSine, SignalKind::kSteps, SignalKind::kSpecial, SignalKind::kAnyBits}) {
        const validation::SeededStream stream{kind, -1.0f, 3.0f, 4097u};  // sine period 17
        // A run of 64 from 999990 crosses the sine's wrap at 1000003, while 0 and 5000000 start
        // runs away from it.
        for (const int64_t first : {int64_t{0}, int64_t{999990}, int64_t{5000000}}) {
            float run[64];
            stream.fill(first, run, 64);
            for (int i = 0; i < 64; ++i) {
                const float alone = stream.valueAt(first + i);
                // The sign bit is compared too, so a run that gives -0 where the lone value is +0,
                // or the reverse, fails.
                EXPECT_TRUE(validation::SameValue(run[i], alone) && std::signbit(run[i]) == std::signbit(alone))
                    << stream.describe() << " at " << first + i << ": " << run[i] << " in the run, " << alone << " alone";
            }
        }
    }
}

}  // namespace
