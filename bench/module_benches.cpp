#include "module_benches.h"

#include <algorithm>

namespace bench {

namespace {

// Filled before main by the case files' initialisers, read after.
std::vector<ModuleBench>& Registry() {
    static std::vector<ModuleBench> registry;
    return registry;
}

}  // namespace

bool RegisterModuleBench(ModuleBench bench) {
    Registry().push_back(std::move(bench));
    return true;
}

std::vector<ModuleBench> ModuleBenches() {
    std::vector<ModuleBench> benches = Registry();
    // Initialisation order across files is unspecified: the tables keep a
    // fixed order whatever the link order.
    std::sort(benches.begin(), benches.end(),
              [](const ModuleBench& a, const ModuleBench& b) { return a.module < b.module; });
    return benches;
}

}  // namespace bench
