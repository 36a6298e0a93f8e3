// What a library says about itself: the descriptor, the factory's refusals
// and the pin descriptions.
#ifndef HOST_VALIDATION_DESCRIPTOR_CHECKS_H
#define HOST_VALIDATION_DESCRIPTOR_CHECKS_H

#include "check_catalogue.h"
#include "validation_subject.h"

namespace validation {

void CheckDescriptor(const Subject& subject, CheckTally& tally);
void CheckPinDescriptions(const Subject& subject, CheckTally& tally);

}  // namespace validation

#endif
