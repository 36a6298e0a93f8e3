// The validator's reports as JUnit XML, which ctest, CI servers and code
// review tools read: a test suite per library, a test case per check, a
// failure with its first counter-example and its details, skipped checks
// marked so.
#ifndef TOOLS_MODHOST_JUNIT_REPORT_H
#define TOOLS_MODHOST_JUNIT_REPORT_H

#include <ostream>
#include <vector>

#include "validator.h"

namespace modhost {

struct TimedReport {
    validation::LibraryReport report;
    double seconds = 0.0;
};

void WriteJUnitReport(const std::vector<TimedReport>& reports, std::ostream& out);

}  // namespace modhost

#endif
