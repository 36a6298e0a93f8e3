// The panner's pins and mode lists.
#ifndef PANNER_PANNER_PINS_H
#define PANNER_PANNER_PINS_H

#include <stdint.h>

namespace panner {

// Pin indices in their fixed order. Users' stored projects refer to pins by
// these numbers: never reorder, remove or reuse one.
enum Pin : int32_t {
    kAudioInPin = 0,  // "Audio_In"
    kVolumePin = 1,   // "Volume"
    kPanPin = 2,      // "Pan +/-5"
    kLeftPin = 3,     // "Left"
    kRightPin = 4,    // "Right"
    kPanModePin = 5,  // "Pan_Mode"
    kVolumeModePin = 6,  // "Volume Mode"
    kPinCount = 7
};

// Entry values of the "Pan_Mode" list, also stored in projects.
enum PanMode : int32_t {
    kBalancedMode = 0,
    kAnalogueMode = 1,
    kPeak1Mode = 2,
    kPeak2Mode = 3,
    kPeak3Mode = 4,
    kEdgeMode = 5,
    kPanModeCount = 6
};

// "Volume Mode": 0 is "Linear"; 1 ("Analogue") and any other value take the
// squared law.
enum VolumeMode : int32_t { kLinearVolumeMode = 0, kAnalogueVolumeMode = 1 };

}  // namespace panner

#endif
