// `modhost validate --denormals LIB...`: the cost per block of a module at
// normal signal levels against its cost at levels that decay into (or start
// in) the denormal range. A benchmark, printed; never a timed test.
#ifndef TOOLS_MODHOST_VALIDATE_DENORMALS_H
#define TOOLS_MODHOST_VALIDATE_DENORMALS_H

#include <ostream>
#include <string>

namespace modhost {

// Prints the figures for the library at `path`; 1 when its low-level cost
// exceeds 1.3 times its normal cost (or it cannot be measured), else 0.
int RunDenormalBenchmark(const std::string& path, std::ostream& out);

}  // namespace modhost

#endif
