// Reports from a sanitizer in the process: a module built with
// AddressSanitizer or ThreadSanitizer, loaded by a host built with it or
// with its runtime preloaded, reports what it finds through the runtime;
// the host hears each report's summary line, so that the verdict fails.
#ifndef HOST_VALIDATION_SANITIZER_REPORTS_H
#define HOST_VALIDATION_SANITIZER_REPORTS_H

#include <cstdint>
#include <string>

namespace validation {

// Whether a sanitizer's runtime is in the process.
bool SanitizerPresent();

// Reports heard since the process started, and the first one's summary
// ("SUMMARY: ThreadSanitizer: data race gain_module.cpp:131 in ...").
int64_t SanitizerReports();
std::string FirstSanitizerReport();

}  // namespace validation

#endif
