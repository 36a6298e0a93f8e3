// The coefficient generator's pins and list values.
#ifndef BIQUAD_COEFF_GEN_BIQUAD_PINS_H
#define BIQUAD_COEFF_GEN_BIQUAD_PINS_H

#include <stdint.h>

namespace biquad_coeff_gen {

// Users' patches store connections and settings by these indices: never
// reorder, reuse or remove one.
enum Pin : int32_t {
    kPitchFreqPin = 0,        // "Pitch/Freq"
    kResQPin = 1,             // "Res/Q 0:10"
    kGainPin = 2,             // "Gain 0:10"
    kFilterTypePin = 3,       // "Filter Type"
    kQualityPin = 4,          // "Quality"
    kActivePin = 5,           // "Active"
    kA0Pin = 6,               // "(*) a0"
    kA1Pin = 7,               // "a1"
    kA2Pin = 8,               // "a2"
    kB1Pin = 9,               // "b1"
    kB2Pin = 10,              // "b2"
    kFilterFunctionPin = 11,  // "Filter Function"
    kFreqModePin = 12,        // "Pitch/Freq Mode"
    kEngineOutputPin = 13,    // "Output to TZ_Filter_Engine?"
    kCascadePin = 14,         // "Cascade"
    kResBalancingPin = 15,    // "Res Balancing"
    kPinCount = 16
};

// "Filter Type" entries; stored in patches as these numbers.
enum FilterType : int16_t {
    kTypeOff = 0,
    kTypeBypass = 1,
    kTypeLpfA = 2,
    kTypeLpfB = 3,
    kTypeLpfC = 4,
    kTypeLpfD = 5,
    kTypeLpfE = 6,
    kTypeHpfA = 7,
    kTypeHpfB = 8,
    kTypeHpfC = 9,
    kTypeHpfD = 10,
    kTypeHpfE = 11,
    kTypeBpf = 12,
    kTypeBpfPeak = 13,
    kTypeNotch = 14,
    kTypeNotch2 = 15,
    kTypeParametric = 16,
    kTypeAllpass = 17,
    kFilterTypeCount = 18
};

// "Pitch/Freq Mode": 1 V per octave, or the value read as kHz or Hz.
enum FreqMode : int16_t { kModeOct = 0, kModeKhz = 1, kModeHz = 2 };

// "Filter Function", read by the filter engine to choose its structure.
enum FilterFunction : int16_t { kFunctionOff = 0, kFunctionBypass = 1, kFunctionIir = 2 };

// "Cascade" entries "1" to "8" are stored as 0 to 7.
constexpr int16_t kCascadeChoices = 8;

}  // namespace biquad_coeff_gen

#endif
