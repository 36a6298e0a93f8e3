// Registering a module's benchmarks from its cases.
#ifndef BENCH_MODULE_TASKS_H
#define BENCH_MODULE_TASKS_H

#include <functional>
#include <string>

#include "catalogue.h"
#include "module_subject.h"

namespace bench {

using CaseMaker = std::function<ModuleCase()>;

// A routine timed in the block loop: "<module>/<what>" against `limit`; the
// name begins with the deliverable's name.
void AddRoutineTask(const std::string& name, Role role, const std::string& limit, CaseMaker make_case);

// A settled module (one that asks the host to sleep), once per block:
// "<module>/idle/skipped", where the host honours the request and does not
// call the module, and "<module>/idle/processed", where it calls the
// module's routine anyway.
void AddIdleTasks(const std::string& module, CaseMaker make_case);

}  // namespace bench

#endif
