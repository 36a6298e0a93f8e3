// The strict validator's hostile host, class by class: every kind of value a
// conforming host never sends, each on an otherwise ordinary sequence, and
// the runs that need more than one instance or one open. A module may make
// nonsense sound from such a host; it must not crash, read or write outside
// its memory and the host's buffers, or change what other instances of its
// library produce.
#ifndef HOST_VALIDATION_HOSTILE_CHECKS_H
#define HOST_VALIDATION_HOSTILE_CHECKS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "check_catalogue.h"
#include "sequence.h"
#include "sequence_generator.h"
#include "validation_subject.h"

namespace validation {

struct HostileSettings {
    uint64_t seed = 1;
    int repeats = 2;            // sequences per value of each class
    int opens = 1000;           // opens of one object
    int live_instances = 200;   // instances alive at once
    HostileClasses classes = kEveryHostileClass;
    std::function<void(const std::string&)> progress;  // told each case before it runs
};

// Every case of every class; findings go to the checks they break, and each
// case counts as a run of kHostileHost under its class.
void RunHostileHost(const Subject& subject, const HostileSettings& settings, CheckTally& tally);

// ---- Runs of more than one instance or open (the fuzzers use them too)

// `neighbour` opens after `quiet` has made `steps` processing steps and then
// runs beside it. Returns the findings of both and, in `difference`, where
// `quiet` came out otherwise than alone (empty when it did not).
std::vector<Finding> PlayBesideNeighbour(const Subject& subject, const Sequence& quiet, const Sequence& neighbour,
                                         int steps, std::string* difference);
// All the sequences' instances alive at once: every one opened, then all run
// step by step in turn.
std::vector<Finding> PlayLiveInstances(const Subject& subject, const std::vector<Sequence>& sequences);
// `sequence` with `opens` opens of its one object spread over it. Heap
// traffic that is not given back by the close is a finding (when counted).
std::vector<Finding> PlayRepeatedOpens(const Subject& subject, Sequence sequence, int opens);

}  // namespace validation

#endif
