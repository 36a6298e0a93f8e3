// Random sequences for one module, built from its pin descriptions: values
// inside and outside the published ranges and lists, streams of every kind,
// events at random clocks, extra call cuts, restarts and process queries.
#ifndef HOST_VALIDATION_SEQUENCE_GENERATOR_H
#define HOST_VALIDATION_SEQUENCE_GENERATOR_H

#include <vector>

#include "instance.h"
#include "module_traits.h"
#include "sequence.h"

namespace validation {

enum class SequenceStyle {
    kAnything,    // any value; about half the sequences keep every input sane
    kSane,        // every value finite and inside its range or list
    kComparable,  // any value, within the rules that make two instances comparable
    kSplittable,  // as comparable, and controls read once per call held static
};

struct GeneratorSettings {
    SequenceStyle style = SequenceStyle::kAnything;
    bool strict = false;           // also what a conforming host never sends
    bool wavetable_available = false;
    int max_actions = 48;
};

Sequence GenerateSequence(Entropy& entropy, const std::vector<host::PinInfo>& pins, const ModuleTraits& traits,
                          const GeneratorSettings& settings);

struct ValueRange {
    float low;
    float high;
};
// The range within which a sample input counts as sane: the module's own
// rule, else the published range, else -10 V to +10 V.
ValueRange SaneRangeOf(const host::PinInfo& pin, const ModuleTraits& traits);

// The sample rates and block sizes the sequences draw from (and beyond them
// any rate from 8000 to 384000 Hz and any block size from 1 to 4096).
const std::vector<float>& TypicalSampleRates();
const std::vector<int32_t>& TypicalBlockSizes();

}  // namespace validation

#endif
