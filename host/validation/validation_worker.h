// The worker side of a run split among processes (worker_protocol.h): sets
// up the library once and runs the commands its standard input brings,
// answering on standard output. A crash, an abort or a hang ends the
// worker alone; its parent knows from the lines so far what was running.
#ifndef HOST_VALIDATION_VALIDATION_WORKER_H
#define HOST_VALIDATION_VALIDATION_WORKER_H

#include <istream>
#include <string>

#include "validator.h"

namespace validation {

// Returns the process's exit status: 0 once the input ends.
int RunValidationWorker(const std::string& path, const ValidationOptions& options, std::istream& commands);

}  // namespace validation

#endif
