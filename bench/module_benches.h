// The modules the benchmark times. Each module's case file,
// bench/cases_<module>.cpp, registers its cases and goals here when the
// program starts, so a module that brings such a file is timed, and its
// goals reported, with no other edit.
#ifndef BENCH_MODULE_BENCHES_H
#define BENCH_MODULE_BENCHES_H

#include <functional>
#include <string>
#include <vector>

#include "goals.h"

namespace bench {

struct ModuleBench {
    std::string module;  // the library's name: its folder under modules/
    std::function<void()> add_cases;
    std::function<std::vector<Goal>()> goals;
};

// Returns true, for use as a namespace-scope initialiser in a case file.
bool RegisterModuleBench(ModuleBench bench);

// Every registered module, by module name.
std::vector<ModuleBench> ModuleBenches();

}  // namespace bench

#endif
