// What `modhost validate` passes on to the worker processes of a run and
// writes into a failure's replay line: the options that shape the checks.
#ifndef TOOLS_MODHOST_VALIDATE_ISOLATION_H
#define TOOLS_MODHOST_VALIDATE_ISOLATION_H

#include <string>
#include <vector>

#include "commands.h"

namespace modhost {

// The command line of a worker on `path` with the run's options.
std::vector<std::string> WorkerCommand(const ValidateOptions& arguments, const std::string& path);

// The command that replays `replay` (an encoded case) on `path` in one process.
std::string ReplayCommand(const ValidateOptions& arguments, const std::string& path, const std::string& replay);

}  // namespace modhost

#endif
