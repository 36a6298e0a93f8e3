// How a module is brought to signal levels that decay into, or start in, the
// denormal range, for `modhost validate --denormals`: declared by the module
// (its declaration's "denormals"), since only the module knows which of its
// settings make it sound and which levels are low.
#ifndef HOST_VALIDATION_DENORMAL_SCENARIO_H
#define HOST_VALIDATION_DENORMAL_SCENARIO_H

#include <cstdint>
#include <string>
#include <vector>

#include "sequence.h"

namespace validation {

// One input's data from the open (or, for a decay's low settings, from the
// end of the burst).
struct PinSetting {
    int32_t pin;
    PinData data;
};

struct DenormalScenario {
    std::string description;  // printed with the figures
    // Decay: one instance sounds with the normal settings, they give way to
    // the low ones after a burst, and the late blocks are compared with the
    // early ones. Otherwise two instances run alike but for the levels.
    bool decay = false;
    std::vector<PinSetting> common;
    std::vector<PinSetting> normal;
    std::vector<PinSetting> low;
};

}  // namespace validation

#endif
