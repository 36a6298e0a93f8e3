// One unit of a validation run as a command line can name it: a step and
// the seed of its sequence, and for the random sequences how the seed's
// sequence was reduced (its length, its block size, the actions kept).
// "sequences:1234:L96:B96:K3,7-9" replays the sequence of seed 1234 cut to
// 96 samples in one block of 96 with four of its actions.
#ifndef HOST_VALIDATION_REPLAY_CASE_H
#define HOST_VALIDATION_REPLAY_CASE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "sequence.h"
#include "validation_steps.h"
#include "validation_subject.h"
#include "validator.h"

namespace validation {

struct ReplayCase {
    Step step = Step::kSequences;
    uint64_t seed = 1;
    std::optional<int64_t> length;
    std::optional<int32_t> block_size;
    std::optional<std::vector<int>> kept_actions;  // indices into the seed's actions, ascending

    bool reduced() const { return length || block_size || kept_actions; }
    std::string encode() const;
};

// Reads an encoded case; false with `error` set when it is not one.
bool ParseReplayCase(const std::string& text, ReplayCase* out, std::string* error);

// The random sequence of a case of the sequences step, reduced as it says.
Sequence SequenceOfCase(const Subject& subject, const ReplayCase& replay, const ValidationOptions& options);

// Plays the case in this process: a sequence step's one sequence, or
// another step whole; findings into `tally`.
void ReplayInProcess(const Subject& subject, const ReplayCase& replay, const ValidationOptions& options,
                     CheckTally& tally);

}  // namespace validation

#endif
