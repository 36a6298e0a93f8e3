/*
 * Writes the validator's library reports as one JUnit XML document. Each report becomes a
 * testsuite named after its identifier, or its path when the identifier is empty, holding a
 * testcase per listed check. Every text taken from a report passes through Escaped before it lands
 * in an attribute or element. A report whose error is set counts as one error and shows one
 * "set-up" test case carrying that error. Such a report gets no check cases and a failures count
 * of zero.
 */
#include "junit_report.h"

#include <string>

namespace modhost {

namespace {

// Replaces the four characters that could end a double-quoted attribute or open markup with
// entities. Every byte below 0x20 other than newline and tab becomes a space. Bytes from 0x80 up
// pass unchanged, so UTF-8 text keeps its encoding. Example: "a<b\r" becomes "a&lt;b ".
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default:
                // XML 1.0 allows no other control characters.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') escaped += ' ';
                else escaped += c;
        }
    }
    return escaped;
}

}  // namespace

void WriteJUnitReport(const std::vector<TimedReport>& reports, std::ostream& out) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    for (const TimedReport& timed : reports) {
        const validation::LibraryReport& report = timed.report;
        const std::string suite = report.identifier.empty() ? report.path : report.identifier;
        const validation::ReportCounts counts = validation::CountChecks(report);
        // tests is passed plus failed plus skipped; with a set-up error, failures is written as 0
        // and errors as 1.
        out << "  <testsuite name=\"" << Escaped(suite) << "\" tests=\""
            << counts.passed + counts.failed + counts.skipped << "\" failures=\"" << (report.error.empty() ? counts.failed : 0)
            << "\" errors=\"" << (report.error.empty() ? 0 : 1) << "\" skipped=\"" << counts.skipped << "\" time=\""
            << timed.seconds << "\">\n";
        out << "    <properties><property name=\"library\" value=\"" << Escaped(report.path) << "\"/></properties>\n";
        const std::string classname = "modhost.validate." + suite;
        if (!report.error.empty()) {
            out << "    <testcase classname=\"" << Escaped(classname) << "\" name=\"set-up\">\n"
                << "      <error message=\"" << Escaped(report.error) << "\"/>\n    </testcase>\n";
        }
        for (const validation::CheckReport& check : report.checks) {
            // Unlisted checks are left out, and after a set-up error no check case is written at
            // all.
            if (!check.listed || !report.error.empty()) continue;
            out << "    <testcase classname=\"" << Escaped(classname) << "\" name=\""
                << validation::InfoOf(check.id).name << "\"";
            if (check.skipped) {
                out << ">\n      <skipped message=\"" << Escaped(check.skip_reason) << "\"/>\n    </testcase>\n";
            } else if (check.outcome.failures > 0) {
                // The description goes both into the message attribute and into the element's
                // body; the body adds each detail on a line of its own.
                const std::string failure = validation::DescribeFailure(check.outcome);
                out << ">\n      <failure message=\"" << Escaped(failure) << "\">" << Escaped(failure);
                for (const std::string& detail : check.details) out << "\n" << Escaped(detail);
                out << "</failure>\n    </testcase>\n";
            } else {
                // A passing check is an empty testcase element.
                out << "/>\n";
            }
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

}  // namespace modhost
