// The delay line's pins and list values.
#ifndef DELAY_DAMP_DELAY_PINS_H
#define DELAY_DAMP_DELAY_PINS_H

#include <stdint.h>

namespace delay {

// Pin indices in their fixed order. Users' patches store these numbers:
// never insert, remove or reorder an entry.
enum Pin : int32_t {
    kAudioInPin = 0,    // "Audio_In"
    kDelayTimePin = 1,  // "Delay_Time"
    kFeedbackPin = 2,   // "Fbk +/-10"
    kDampingPin = 3,    // "Damping 0-10"
    kModePin = 4,       // "Mode"
    kActivePin = 5,     // "Active"
    kDelayOutPin = 6,   // "Dly_Out"
    kMaxDelayPin = 7,   // "Max Delay(s)"
    kTimeModePin = 8,   // "Time Mode"
    kSleepModePin = 9,  // "Sleep Mode"
    kMonoModePin = 10,  // "Midi_to_CV:Mono Mode(Poly Reset)"
    kGatePin = 11,      // "Midi_to_CV:Gate(Poly Reset)"
    kPinCount = 12
};

// "Mode" list values; any value other than Static Time runs modulated.
enum DelayMode : int16_t { kModeStaticTime = 0, kModeModulatedTime = 1 };

// "Max Delay(s)" list value of a new instance: "2.730" seconds at 48 kHz.
constexpr int16_t kDefaultMaxDelay = 2;

// "Time Mode" list values: how Delay_Time's volts are read.
enum TimeMode : int16_t { kTimeSeconds = 0, kTimeMilliseconds = 1, kTimeSamples = 2 };

}  // namespace delay

#endif
