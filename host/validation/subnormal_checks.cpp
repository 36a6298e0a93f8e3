/*
 * For each seed, plays a random sequence followed by held silence on every sample input, then
 * fails the seed when a sample output produces a subnormal float during that silence. The silence
 * is added as constant 0 V events at the end of the random part. The recorded output samples are
 * scanned from the first silent clock on, and each seed reports at most its first subnormal.
 */
#include "subnormal_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sequence_checks.h"
#include "sequence_player.h"

namespace validation {

namespace {

// Held silence is processed in calls of at least this many samples: the
// length of the calls is no part of this check, their number is its cost.
constexpr int32_t kLeastBlock = 256;

// `sequence`, then every sample input at 0 V from its end on, for `hold`
// samples.
Sequence FollowedBySilence(const Subject& subject, Sequence sequence, int64_t hold) {
    const int64_t silent_from = sequence.length;
    sequence.block_size = std::max(sequence.block_size, kLeastBlock);
    for (const host::PinInfo& pin : subject.pins) {
        if (!pin.isInput() || !pin.isSamples()) continue;
        Action silence;
        silence.kind = ActionKind::kPinEvent;
        // Events at the old length fall on the first clock after the random part, which is where
        // the scan starts.
        silence.clock = silent_from;
        silence.pin = pin.index;
        silence.status = PIN_ONE_OFF;
        silence.data.kind = PinData::kConstant;
        silence.data.constant = 0.0f;
        sequence.actions.push_back(silence);
    }
    sequence.length = silent_from + hold;
    // The appended events are put back in clock order with the rest of the actions.
    sequence.sortActions();
    return sequence;
}

std::string Scientific(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(value));
    return text;
}

}  // namespace

void RunSubnormalOutputs(const Subject& subject, const SubnormalSettings& settings, CheckTally& tally) {
    for (int i = 0; i < settings.count; ++i) {
        const uint64_t seed = settings.seed + static_cast<uint64_t>(i);
        const Sequence random = SequenceForSeed(subject, seed, SequenceStyle::kAnything, false);
        const int64_t silent_from = random.length;
        // Truncated to whole samples: 3.0 seconds at 48000 Hz holds for 144000 samples.
        const auto hold = static_cast<int64_t>(settings.hold_seconds * random.sample_rate);
        const Sequence sequence = FollowedBySilence(subject, random, hold);
        SequencePlayer player(subject, sequence, OptionsFor(subject, true));
        // A sequence the player cannot run is skipped and is not counted as run.
        if (!player.valid()) continue;
        player.run();
        tally.ran(CheckId::kSubnormals);
        bool found = false;
        for (const host::PinInfo& pin : subject.pins) {
            if (found || !pin.isOutput() || !pin.isSamples()) continue;
            const std::vector<float>& samples = player.instance().recorded(pin.index);
            // The scan starts at the first silent clock, or is skipped when fewer samples were
            // recorded; exact zero is not subnormal, so output that settles at 0 passes.
            for (size_t k = static_cast<size_t>(std::min<int64_t>(silent_from, samples.size())); k < samples.size(); ++k) {
                if (std::fpclassify(samples[k]) != FP_SUBNORMAL) continue;
                tally.failedWithSeed(CheckId::kSubnormals,
                                     PinName(subject.pins, pin.index) + " at clock " + std::to_string(k) + ", " +
                                         std::to_string(static_cast<int64_t>(k) - silent_from) +
                                         " samples after every input went silent: " + Scientific(samples[k]) +
                                         ", a subnormal float (" + sequence.describe() + ")",
                                     seed);
                // The flag also skips every later output pin, so each seed fails at most once.
                found = true;
                break;
            }
        }
    }
}

}  // namespace validation
