/*
 * Takes "--against=LABEL=FOLDER" arguments out of a command line and keeps them in a
 * function-local static list, leaving the other arguments in their order. It also builds the task
 * names for runs on those revisions. TakeAgainstArguments must run before OtherRevisions is read.
 */
#include "against.h"

namespace bench {

namespace {
std::vector<OtherRevision>& Storage() {
    static std::vector<OtherRevision> revisions;
    return revisions;
}
const std::string kFlag = "--against=";
}  // namespace

bool TakeAgainstArguments(std::vector<std::string>* arguments, std::string* error) {
    std::vector<std::string> rest;
    for (const std::string& argument : *arguments) {
        if (argument.compare(0, kFlag.size(), kFlag) != 0) {
            rest.push_back(argument);
            continue;
        }
        const std::string value = argument.substr(kFlag.size());
        const size_t equals = value.find('=');
        // The split is at the first '=', so a folder may contain '='. For example, "main=/x" gives
        // label "main" and folder "/x". A missing '=', an empty label ("=x") or an empty folder
        // ("main=") is rejected, but any entries stored before it stay stored.
        if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
            *error = "expected --against=LABEL=FOLDER, got " + argument;
            return false;
        }
        Storage().push_back({value.substr(0, equals), value.substr(equals + 1)});
    }
    *arguments = rest;
    return true;
}

const std::vector<OtherRevision>& OtherRevisions() { return Storage(); }

std::string AgainstTaskName(const std::string& label, const std::string& task) {
    return "against/" + label + "/" + task;
}

}  // namespace bench
