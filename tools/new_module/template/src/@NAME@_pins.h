// The pins of @NAME@ and the entries of its lists.
#ifndef @GUARD@_@GUARD@_PINS_H
#define @GUARD@_@GUARD@_PINS_H

#include <stdint.h>

namespace @NAME@ {

// Pin indices in their fixed order. Users' stored patches refer to pins by
// these numbers: never reorder, remove or reuse one; add new pins at the end.
enum Pin : int32_t {
    kAudioInPin = 0,   // "Audio_In"
    kGainPin = 1,      // "Gain"
    kAudioOutPin = 2,  // "Audio_Out"
    kLawPin = 3,       // "Law"
    kPinCount = 4
};

// Entry values of the "Law" list, also stored in patches.
enum Law : int32_t { kLinearLaw = 0, kSquaredLaw = 1, kLawCount = 2 };

}  // namespace @NAME@

#endif
