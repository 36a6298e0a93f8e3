// Other revisions' module libraries, measured in the same run as this
// revision's: `./dev bench --against REV` builds them and passes their folder
// as "--against=LABEL=FOLDER". Every routine of this revision is then timed
// a second time from each folder ("against/LABEL/<task>"), interleaved with
// it, so the ratio of the two holds even on a busy machine where neither
// figure alone would.
#ifndef BENCH_AGAINST_H
#define BENCH_AGAINST_H

#include <string>
#include <vector>

namespace bench {

struct OtherRevision {
    std::string label;   // as given to ./dev bench, e.g. "main" or "2b3ac6f"
    std::string folder;  // where its module libraries are
};

// Takes every "--against=LABEL=FOLDER" out of `arguments` and keeps it; the
// rest is returned for Google Benchmark. False (and `error` says why) when
// one is malformed.
bool TakeAgainstArguments(std::vector<std::string>* arguments, std::string* error);
const std::vector<OtherRevision>& OtherRevisions();

// "against/LABEL/<task>": the task run on another revision's library.
std::string AgainstTaskName(const std::string& label, const std::string& task);

}  // namespace bench

#endif
