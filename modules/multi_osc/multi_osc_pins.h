// The oscillator's pins, its waveform numbers and its list values.
#ifndef MULTI_OSC_MULTI_OSC_PINS_H
#define MULTI_OSC_MULTI_OSC_PINS_H

#include <stdint.h>

namespace multi_osc {

// Pin indices in their fixed order. Users' stored projects refer to pins by
// these numbers: never reorder, remove or reuse one.
enum Pin : int32_t {
    kRootPitchPin = 0,      // "Root Pitch"
    kPitchRefPin = 1,       // "Pitch Ref (System B)"
    kDriftDepthPin = 2,     // "Analogue Drift Depth"
    kDriftRatePin = 3,      // "Analogue Drift Rate(s)"
    kSyncPin = 4,           // "Sync"
    kSyncAccuracyPin = 5,   // "Sync Accuracy"
    kWaveOutPin = 6,        // "Wave.Out"
    kWaveform1Pin = 7,      // "Waveform 1" .. "Waveform 4": 7 to 10
    kHarmonics1Pin = 11,    // "Harmonics 1" .. "Harmonics 4": 11 to 14
    kLevel1Pin = 15,        // "Level 1" .. "Level 4": 15 to 18
    kTuning1Pin = 19,       // "Tuning 1" .. "Tuning 4": 19 to 22
    kPhasePw1Pin = 23,      // "Phase/PW 1" .. "Phase/PW 4": 23 to 26
    kActiveWavesPin = 27,   // "# Active Waves"
    kWaveQualityPin = 28,   // "Wave Quality"
    kFreqLimitPin = 29,     // "Freq Limit (Hz)"
    kLimitSystemPin = 30,   // "Limit Freq System"
    kRemoveRootPin = 31,    // "Remove Root>Limit? Wave2+"
    kPitchModePin = 32,     // "Pitch Mode"
    kModAccuracyPin = 33,   // "Pitch/Tuning Mod Accuracy"
    kHoldPin = 34,          // "HOLD: On/Off"
    kActivePin = 35,        // "Active"
    kIncrementScratchPin = 36,  // unnamed: the host's buffer, used as per-sample scratch
    kLinkPin = 37,          // "TZ_Osc_Link_2k": address of the wavetable set
    kPinCount = 38
};

constexpr int32_t kWaveCount = 4;  // waves summed into "Wave.Out"

// Waveform list values (also stored in projects): 0 "Sine", 1 to 10 the plain
// named waves, 11 to 20 their pulse forms, 255 "Noise" (wave 1 only).
enum Waveform : int32_t {
    kSineWaveform = 0,
    kLastPlainWaveform = 10,
    kFirstPulseWaveform = 11,
    kLastPulseWaveform = 20,
    kNoiseWaveform = 255
};

enum PitchMode : int32_t { kOctMode = 0, kKhzMode = 1, kHzMode = 2 };
enum LimitSystem : int32_t { kLimitOff = 0, kLimitSystemA = 1, kLimitSystemB = 2 };

}  // namespace multi_osc

#endif
