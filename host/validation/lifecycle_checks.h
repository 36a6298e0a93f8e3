// Lifetimes: many create, open and close cycles of both kinds of object,
// and several instances alive at once at different rates and block sizes.
#ifndef HOST_VALIDATION_LIFECYCLE_CHECKS_H
#define HOST_VALIDATION_LIFECYCLE_CHECKS_H

#include <cstdint>

#include "check_catalogue.h"
#include "validation_subject.h"

namespace validation {

void CheckLifecycle(const Subject& subject, int cycles, uint64_t seed, CheckTally& tally);
void CheckSeveralInstances(const Subject& subject, int rounds, uint64_t seed, CheckTally& tally);

}  // namespace validation

#endif
