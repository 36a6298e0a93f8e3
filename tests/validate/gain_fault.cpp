// What one gain library has of its own: the fault its build names
// (VALIDATE_FAULT, a number from gain_faults.h; 0 is the clean module) and
// its texts. The module's code (gain_module.cpp) is compiled once for every
// library of the build.
#include "gain_faults.h"
#include "se_library.h"

#ifndef VALIDATE_FAULT
#define VALIDATE_FAULT 0
#endif

namespace gain {
extern const Fault kFault = static_cast<Fault>(VALIDATE_FAULT);
}  // namespace gain

const SEModuleTexts kModuleTexts = {"VALIDATE_Gain", "Validator Gain", "Gain\nVer:1.00\nValidator tests only"};
