// The checks that run sequences: random sequences with every driver check,
// whole blocks against random splits, and two instances interleaved against
// each alone.
#ifndef HOST_VALIDATION_SEQUENCE_CHECKS_H
#define HOST_VALIDATION_SEQUENCE_CHECKS_H

#include <cstdint>
#include <functional>
#include <vector>

#include "check_catalogue.h"
#include "sequence.h"
#include "sequence_generator.h"
#include "sequence_player.h"
#include "validation_subject.h"

namespace validation {

struct SequenceCheckSettings {
    uint64_t seed = 1;  // sequence i uses seed + i
    int count = 100;
    bool strict = false;
    HostileClasses hostile_classes = kEveryHostileClass;  // strict: what the sequences may send
    std::function<void(int done, int count)> progress;    // told after each sequence, when set
};

void RunRandomSequences(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally);
void RunSplitting(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally);
void RunInterleaving(const Subject& subject, const SequenceCheckSettings& settings, CheckTally& tally);

// The sequence a seed gives for one kind of run.
Sequence SequenceForSeed(const Subject& subject, uint64_t seed, SequenceStyle style, bool strict,
                         HostileClasses hostile_classes = kEveryHostileClass);

// Plays one sequence with every driver check and returns what it found.
std::vector<Finding> PlaySequence(const Subject& subject, const Sequence& sequence);

// How the subject's sequences are played (`skip_cuts`: calls end only at
// events and block ends).
PlayOptions OptionsFor(const Subject& subject, bool skip_cuts = false);
// The first output sample before `until` on which two runs disagree,
// described; empty when they agree everywhere.
std::string FirstDifference(const Subject& subject, const CheckedInstance& expected, const CheckedInstance& actual,
                            float tolerance, int64_t until = INT64_MAX);

}  // namespace validation

#endif
