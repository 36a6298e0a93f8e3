// `modhost validate` run in worker processes (validation_worker.h), so that
// a module that crashes, aborts, trips a sanitizer or hangs takes a worker
// with it and not the run. One worker runs the steps in turn; when it ends
// early or gives no sign for the time limit, what it was running becomes a
// finding of that step's check, with the last calls before it and a command
// that replays it in one process, and a new worker goes on with the next
// step. Failing random sequences are reduced before they are reported.
#ifndef HOST_VALIDATION_ISOLATED_VALIDATION_H
#define HOST_VALIDATION_ISOLATED_VALIDATION_H

#include <functional>
#include <string>
#include <vector>

#include "validator.h"

namespace validation {

struct IsolationSettings {
    // Starts a worker on the same library and options: the program and its arguments.
    std::vector<std::string> worker;
    double timeout_seconds = 60.0;  // a worker silent this long hangs
    double shrink_seconds = 20.0;   // per failing sequence
    // The command line that replays an encoded case (replay_case.h) in one process.
    std::function<std::string(const std::string& replay)> replay_command;
    // Told each finding as it comes: a check's first failure, a crash, a hang.
    std::function<void(const std::string&)> found;
    // Each line a worker of the run writes to standard error.
    std::function<void(const std::string&)> error_line;
};

LibraryReport ValidateInWorkers(const std::string& path, const ValidationOptions& options,
                                const IsolationSettings& isolation);

}  // namespace validation

#endif
