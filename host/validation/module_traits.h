// What the validator must know about a particular module beyond its pin
// descriptions: documented exceptions to the general rules (scratch pins,
// memory the module may take in a notification, outputs written only at the
// buffer's first sample), the library-wide state that makes two instances'
// outputs differ, and the controls a module reads once per processing call.
// Pins by index, as the module's declaration resolves them
// (module_declaration.h); a module without one gets the general rules.
#ifndef HOST_VALIDATION_MODULE_TRAITS_H
#define HOST_VALIDATION_MODULE_TRAITS_H

#include <cstdint>
#include <string>
#include <vector>

namespace validation {

// A pin that a comparison between two runs holds fixed, or a list value it
// avoids.
struct PinRule {
    enum Kind { kFixedValue, kFixedChoice, kAvoidChoice };
    int32_t pin;
    Kind kind;
    float value;     // kFixedValue: the sample value (1.0 = 10 V)
    int32_t choice;  // kFixedChoice, kAvoidChoice
};

// The values within which every output must stay finite, for a pin that
// publishes no range of its own (floats, 1.0 = 10 V).
struct SaneRange {
    int32_t pin;
    float low;
    float high;
};

// One condition on a list pin's present value: an input's as the host last
// set it, an output's as the module last wrote it.
struct ChoiceCondition {
    int32_t pin;
    bool equal;  // true: pin == value; false: pin != value
    int32_t value;
};

struct ModuleTraits {
    std::string identifier;  // empty for the general rules

    // Sample pins the module uses as scratch space anywhere in its buffer.
    std::vector<int32_t> scratch_pins;

    // Outputs written at buffer position 0 alone, whatever the start offset,
    // while every condition holds (a receiver reads only that sample).
    std::vector<int32_t> first_sample_outputs;
    std::vector<ChoiceCondition> first_sample_when;

    // Notifications of these pins may take and give back memory.
    std::vector<int32_t> allocating_pins;
    // A list pin that switches the module's memory on: while it is not 0 and
    // the memory has not been taken yet, any notification may take it.
    int32_t memory_switch_pin = -1;

    // An address pin that carries a wavetable set; the host connects it.
    int32_t wavetable_pin = -1;

    // Keep two instances' outputs comparable despite library-wide state
    // (shared random sources, per-instance seeds).
    std::vector<PinRule> comparable_rules;
    // Controls read once per call: held static when splitting is checked,
    // with further rules that keep per-call work out of the comparison.
    std::vector<int32_t> read_once_per_call;
    std::vector<PinRule> splitting_rules;
    // Largest difference allowed between whole and split processing,
    // relative to max(1, |sample|); 0 asks for identical samples.
    float splitting_tolerance = 0.0f;

    std::vector<SaneRange> sane_ranges;
};

// Inputs without a published range count as sane between -10 V and +10 V.
inline constexpr float kDefaultSaneLow = -1.0f;
inline constexpr float kDefaultSaneHigh = 1.0f;

}  // namespace validation

#endif
