/*
 * Encodes and parses replay cases of the form STEP:SEED, where a random-sequence case may add the
 * reductions L (length), B (block size) and K (kept action indices). encode() and ParseReplayCase
 * write and read the same fields in the same form. SequenceOfCase regenerates the sequence from
 * its seed and applies the reductions, and ReplayInProcess runs either that one sequence or the
 * named step with its seed.
 */
#include "replay_case.h"

#include <cstdlib>
#include <sstream>

#include "sequence_checks.h"

namespace validation {

namespace {

// Consecutive runs collapse into ranges: [0,1,2,5,7,8] gives "0-2,5,7-8", and an empty list gives
// "".
std::string EncodeIndices(const std::vector<int>& indices) {
    std::string text;
    for (size_t i = 0; i < indices.size();) {
        size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        if (!text.empty()) text += ",";
        text += std::to_string(indices[i]);
        if (j > i) text += "-" + std::to_string(indices[j]);
        i = j + 1;
    }
    return text;
}

// The whole text must be a base-10 number, so "12x" and an empty text both fail.
bool ParseNumber(const std::string& text, long long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// The reverse of EncodeIndices: "0-2,5" gives 0,1,2,5. Each range must start above the last index
// taken, so "5,3" and "2-1" fail, and "-3" fails on its empty first part. An empty text yields no
// indices and succeeds.
bool ParseIndices(const std::string& text, std::vector<int>* indices) {
    std::stringstream stream(text);
    std::string range;
    while (std::getline(stream, range, ',')) {
        const size_t dash = range.find('-');
        long long first = 0;
        long long last = 0;
        if (!ParseNumber(range.substr(0, dash), &first)) return false;
        last = first;
        if (dash != std::string::npos && !ParseNumber(range.substr(dash + 1), &last)) return false;
        if (first < 0 || last < first || (!indices->empty() && first <= indices->back())) return false;
        for (long long i = first; i <= last; ++i) indices->push_back(static_cast<int>(i));
    }
    return true;
}

}  // namespace

// Reductions are written in the order L, B, K; the parser accepts them in any order.
std::string ReplayCase::encode() const {
    std::string text = std::string(NameOf(step)) + ":" + std::to_string(seed);
    if (length) text += ":L" + std::to_string(*length);
    if (block_size) text += ":B" + std::to_string(*block_size);
    if (kept_actions) text += ":K" + EncodeIndices(*kept_actions);
    return text;
}

bool ParseReplayCase(const std::string& text, ReplayCase* out, std::string* error) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ':')) parts.push_back(part);
    ReplayCase replay;
    long long number = 0;
    // Fewer than two parts, an unknown step or a bad seed all give the same usage message.
    if (parts.size() < 2 || !StepNamed(parts[0], &replay.step) || !ParseNumber(parts[1], &number)) {
        *error = "'" + text + "' is no case: STEP:SEED[:Llength][:Bblock][:Kactions]";
        return false;
    }
    replay.seed = static_cast<uint64_t>(number);
    for (size_t i = 2; i < parts.size(); ++i) {
        const std::string& reduction = parts[i];
        const std::string rest = reduction.empty() ? "" : reduction.substr(1);
        // Reductions belong only to the sequence step, so any reduction on another step fails.
        bool good = !reduction.empty() && replay.step == Step::kSequences;
        if (good && reduction[0] == 'L') {
            good = ParseNumber(rest, &number) && number > 0;
            replay.length = number;
        } else if (good && reduction[0] == 'B') {
            good = ParseNumber(rest, &number) && number > 0 && number <= (1 << 20);
            replay.block_size = static_cast<int32_t>(number);
        } else if (good && reduction[0] == 'K') {
            replay.kept_actions.emplace();
            good = ParseIndices(rest, &*replay.kept_actions);
        } else {
            good = false;
        }
        // On any failure `out` is left untouched; the partly filled case is discarded.
        if (!good) {
            *error = "'" + reduction + "' in '" + text + "' is no reduction of a random sequence";
            return false;
        }
    }
    *out = replay;
    return true;
}

Sequence SequenceOfCase(const Subject& subject, const ReplayCase& replay, const ValidationOptions& options) {
    Sequence sequence =
        SequenceForSeed(subject, replay.seed, SequenceStyle::kAnything, options.strict, options.hostile_classes);
    // Kept indices refer to the full generated sequence, and indices past its end are skipped. The
    // length cut comes after that and drops actions at or beyond the new length. For example, K
    // "0-3" with L 100 keeps those of actions 0 to 3 whose clock is below 100.
    if (replay.kept_actions) {
        std::vector<Action> kept;
        for (int index : *replay.kept_actions)
            if (index < static_cast<int>(sequence.actions.size())) kept.push_back(sequence.actions[index]);
        sequence.actions = std::move(kept);
    }
    if (replay.length) {
        sequence.length = *replay.length;
        std::vector<Action> inside;
        for (const Action& action : sequence.actions)
            if (action.clock < sequence.length) inside.push_back(action);
        sequence.actions = std::move(inside);
    }
    if (replay.block_size) sequence.block_size = *replay.block_size;
    return sequence;
}

void ReplayInProcess(const Subject& subject, const ReplayCase& replay, const ValidationOptions& options,
                     CheckTally& tally) {
    // A sequence case plays exactly one sequence and adds it to the tally with its seed and
    // description.
    if (replay.step == Step::kSequences) {
        const Sequence sequence = SequenceOfCase(subject, replay, options);
        tally.ran(CheckId::kSequences);
        tally.addSequence(PlaySequence(subject, sequence), replay.seed, sequence.describe());
        return;
    }
    ValidationOptions one = options;
    // Steps built from sequence units run one unit from the case's seed; other steps run with the
    // options unchanged.
    if (HasSequenceUnits(replay.step)) {
        one.seed = replay.seed;
        one.sequences = 1;
    }
    RunStep(subject, replay.step, one, 0, tally, StepHooks{});
}

}  // namespace validation
