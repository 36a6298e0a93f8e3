// Pin indices and list values of the coefficient generator.
#ifndef BIQUAD_COEFF_GEN_BIQUAD_PINS_H
#define BIQUAD_COEFF_GEN_BIQUAD_PINS_H

#include <stdint.h>

// Users' patches store connections and settings by these indices: never
// reorder, reuse or remove one.
enum BiquadPin : int32_t {
    kPinPitchFreq = 0,
    kPinResQ = 1,
    kPinGain = 2,
    kPinFilterType = 3,
    kPinQuality = 4,
    kPinActive = 5,
    kPinA0 = 6,
    kPinA1 = 7,
    kPinA2 = 8,
    kPinB1 = 9,
    kPinB2 = 10,
    kPinFilterFunction = 11,
    kPinFreqMode = 12,
    kPinEngineOutput = 13,
    kPinCascade = 14,
    kPinResBalancing = 15,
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

#endif
