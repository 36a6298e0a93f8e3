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

// The kinds of value a conforming host never sends, by class.
enum class HostileClass : uint8_t {
    kRates,       // sample rates no host runs at: at the open, on an open again, beside running instances
    kBlockSizes,  // block sizes told that the buffers do not have
    kCalls,       // processing calls outside the block
    kPinCounts,   // wrong answers to HOST_PIN_COUNT
    kNoCallback,  // a module made with no callback
    kLifecycle,   // opens again, events and calls before the open, many opens, many instances
    kEvents,      // event targets, types and time stamps, bursts at one clock
    kCount
};
using HostileClasses = uint32_t;  // a bit per class
inline constexpr HostileClasses ClassBit(HostileClass c) { return 1u << static_cast<unsigned>(c); }
inline constexpr HostileClasses kEveryHostileClass = (1u << static_cast<unsigned>(HostileClass::kCount)) - 1;
const char* NameOf(HostileClass c);

struct GeneratorSettings {
    SequenceStyle style = SequenceStyle::kAnything;
    bool strict = false;           // also what a conforming host never sends
    HostileClasses hostile_classes = kEveryHostileClass;  // strict: the classes it may send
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

// What strict sequences add, value by value: sample rates that are no
// positive finite number or absurd ones, block sizes told that no buffer
// has, wrong answers to HOST_PIN_COUNT, processing calls of no samples past
// the block's end (by so many samples) and of negative counts, event
// targets outside any pin list, event types no module knows, and time
// stamps away from the clock.
const std::vector<float>& HostileSampleRates();
const std::vector<int32_t>& HostileBlockSizes();
const std::vector<int32_t>& HostilePinCounts();
const std::vector<int32_t>& HostileEmptyCallOffsets();
const std::vector<int32_t>& HostileCallCounts();
const std::vector<int32_t>& HostileEventTargets();
const std::vector<int32_t>& HostileEventTypes();
const std::vector<int32_t>& HostileStampOffsets();

}  // namespace validation

#endif
