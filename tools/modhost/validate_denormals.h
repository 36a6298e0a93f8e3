// `modhost validate --denormals LIB...`: the cost per block of a module at
// normal signal levels against its cost at levels that decay into (or start
// in) the denormal range. A benchmark, printed; never a timed test.
#ifndef TOOLS_MODHOST_VALIDATE_DENORMALS_H
#define TOOLS_MODHOST_VALIDATE_DENORMALS_H

#include <ostream>
#include <string>

namespace modhost {

// Prints the figures for the library at `path`, driven as its declaration
// (`declaration`, or the file beside the library) says; 1 when its low-level
// cost exceeds 1.3 times its normal cost (or it cannot be measured, or its
// declaration is faulty), else 0. A module that declares no scenario is skipped.
int RunDenormalBenchmark(const std::string& path, const std::string& declaration, std::ostream& out);

}  // namespace modhost

#endif
