// What a host may send that a conforming one never does: sample rates that
// are not positive finite numbers. They may not make the module read outside
// its tables, nor spoil the other instances of the library. (Fewer pins than
// the module describes: the validator's given-pins check, on every module.)
#include <cmath>
#include <string>
#include <vector>

#include "biquad_fixture.h"
#include "hostile_rates.h"

using reference::Coefficients;

// Named: the test program's files compile together (se_add_test), each with helpers of its own.
namespace host_answers_test {
namespace {

constexpr int32_t kBlock = 16;

float PitchRamp(int64_t clock) { return 0.1f + 0.01f * static_cast<float>(clock % kBlock); }

}  // namespace

TEST_F(BiquadTest, ARateThatIsNotAPositiveNumberLeavesTheSharedTablesAlone) {
    // One instance runs at 44.1 kHz in each mode, its cutoff streaming and
    // static; a second opens at a bad rate. The first goes on writing the
    // same coefficients, and the second writes those of the last usable rate.
    for (reference::Mode mode : {reference::kKhz, reference::kHz, reference::kOct}) {
        for (bool streaming : {false, true}) {
            for (float bad_rate : host::RatesThatAreNoRate()) {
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

}  // namespace host_answers_test
