// What a host may send that a conforming one never does: sample rates that
// are not positive finite numbers, and fewer pins than the module describes.
// Neither may make the module read outside its tables or its pin array, nor
// spoil the other instances of the library.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "biquad_fixture.h"

using reference::Coefficients;

namespace {

constexpr int32_t kBlock = 16;

float PitchRamp(int64_t clock) { return 0.1f + 0.01f * static_cast<float>(clock % kBlock); }

bool SameBits(const Coefficients& a, const Coefficients& b) {
    for (int i = 0; i < 5; ++i)
        if (static_cast<float>(a[i]) != static_cast<float>(b[i])) return false;
    return true;
}

}  // namespace

TEST_F(BiquadTest, ARateThatIsNotAPositiveNumberLeavesTheSharedTablesAlone) {
    // One instance runs at 44.1 kHz in each mode, its cutoff streaming and
    // static; a second opens at a bad rate. The first goes on writing the
    // same coefficients, and the second writes those of the last usable rate.
    const float bad_rates[] = {-44100.0f,
                               -0.0f,
                               0.0f,
                               -1.0f,
                               std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (reference::Mode mode : {reference::kKhz, reference::kHz, reference::kOct}) {
        for (bool streaming : {false, true}) {
            for (float bad_rate : bad_rates) {
                const std::string where = "mode " + std::to_string(mode) + (streaming ? ", streaming" : ", static") +
                                          ", rate " + std::to_string(bad_rate);
                Settings settings;
                settings.type = reference::kLpfB;
                settings.freq_mode = mode;
                settings.block = kBlock;
                settings.honour_sleep = false;
                settings.pitch = mode == reference::kHz ? 100.0f : 0.1f;  // 1 kHz, or 1 V in Oct mode
                if (streaming && mode != reference::kHz) settings.pitch_signal = PitchRamp;
                host::Instance& running = Open(settings);
                running.process(kBlock);

                Settings bad = settings;
                bad.rate = bad_rate;
                host::Instance& opened_bad = Open(bad);
                opened_bad.process(kBlock);
                // A mode event copies the library's scale again.
                running.setChoice(kFreqMode, mode);
                running.process(kBlock);

                for (int64_t clock = 0; clock < kBlock; ++clock) {
                    const float pitch = settings.pitch_signal ? PitchRamp(clock) : settings.pitch;
                    const auto expected = reference::ForPitch(reference::kLpfB, mode, pitch, 44100.0, 0.0f, 0.5f);
                    EXPECT_TRUE(SameBits(At(running, clock + kBlock), At(running, clock))) << where << " at " << clock;
                    EXPECT_EQ(reference::Mismatch(At(opened_bad, clock), expected), "") << where << " at " << clock;
                }
                m_instances.clear();
            }
        }
    }
}

namespace {

// A host that counts fewer pins than the module describes and answers
// nothing else but buffers: a clock and buffer start of 0.
struct ShortHost {
    intptr_t pin_count = 0;
    std::vector<int32_t> reported_pins;  // HOST_SET_PIN_STATUS indices
    float samples[kBlock] = {};
};

intptr_t SE_CALL ShortHostCallback(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t, void*, float) {
    auto* host = reinterpret_cast<ShortHost*>(record->host_value);
    switch (opcode) {
        case HOST_PIN_COUNT:
            return host->pin_count;
        case HOST_SET_PIN_STATUS:
            host->reported_pins.push_back(index);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

TEST_F(BiquadTest, StatusesGoOnlyToThePinsTheHostCounted) {
    // Pins 6 to 11 are the outputs the module reports on.
    for (intptr_t count : {intptr_t{16}, intptr_t{12}, intptr_t{11}, intptr_t{7}, intptr_t{6}, intptr_t{1},
                           intptr_t{0}, intptr_t{-3}}) {
        ShortHost host;
        host.pin_count = count;
        auto* record = static_cast<SEModuleRecord*>(
            m_library->makeModule()(0, MODULE_KIND_AUDIO, &ShortHostCallback, reinterpret_cast<intptr_t>(&host)));
        ASSERT_NE(record, nullptr);
        // The host writes every variable it was described: a buffer for each
        // sample pin, LPF B in Oct mode, active.
        int16_t* choices[16] = {};
        for (int32_t index = 0; index < 16; ++index) {
            SEPinProperties properties;
            std::memset(&properties, 0, sizeof properties);
            ASSERT_EQ(record->dispatcher(record, DISPATCH_DESCRIBE_PIN, index, 0, &properties, 0.0f), 1);
            if (properties.datatype == DT_FSAMPLE) {
                *static_cast<float**>(properties.variable_address) = host.samples;
            } else {
                choices[index] = static_cast<int16_t*>(properties.variable_address);
                *choices[index] = 0;
            }
        }
        *choices[kType] = reference::kLpfB;
        *choices[kActive] = 1;
        *choices[kEngineOutput] = kNo;
        record->dispatcher(record, DISPATCH_OPEN, 0, 0, nullptr, 0.0f);
        for (int32_t pin : {kType, kActive, kFreqMode, kPitch, kCascade, kType}) {
            SEHostEvent event{0, EV_PIN_STATUS, PIN_ONE_OFF, 0, pin};
            record->event_entry(record->owner, &event);
        }
        *choices[kActive] = 0;  // and off: reports on Filter Function and all five
        SEHostEvent off{0, EV_PIN_STATUS, PIN_ONE_OFF, 0, kActive};
        record->event_entry(record->owner, &off);
        record->process_entry(record->owner, 0, kBlock);

        const intptr_t built = count > 0 ? count : 0;
        for (int32_t pin : host.reported_pins) EXPECT_LT(pin, built) << "host count " << count;
        if (built > kFunction) {
            EXPECT_FALSE(host.reported_pins.empty()) << "host count " << count;
        }
        EXPECT_EQ(record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f), 1);
    }
}
