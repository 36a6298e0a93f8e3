// Hostile classes by the names people type: `modhost validate --hold-back`
// and the fuzzers' SE_FUZZ_HOLD_BACK read the same names the same way.
#ifndef HOST_VALIDATION_HOSTILE_CLASS_NAMES_H
#define HOST_VALIDATION_HOSTILE_CLASS_NAMES_H

#include <optional>
#include <string>
#include <vector>

#include "sequence_generator.h"

namespace validation {

// Every hostile class but those named ("rates", "pin counts", ...). An
// unknown name gives nothing and says which in `unknown`: a misspelt class
// left silently in would make a held-back run look like a fix.
std::optional<HostileClasses> HostileClassesWithout(const std::vector<std::string>& names, std::string* unknown);

// "rates,pin counts" as its names.
std::vector<std::string> SplitNameList(const std::string& list);

}  // namespace validation

#endif
