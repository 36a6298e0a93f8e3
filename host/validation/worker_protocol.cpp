/*
 * Encodes and decodes the tab-separated lines that pass between a validation run and its workers.
 * The worker keeps a snapshot of outcomes, and DeltaLines sends only what changed since the last
 * call, then updates the snapshot. The parent applies each D line to its own outcome vector with
 * MergeDelta, so the deltas add up to the worker's totals. Both sides index the vector by the
 * numeric CheckId.
 */
#include "worker_protocol.h"

#include <cstdlib>

namespace validation {

// Always yields at least one field: an empty line gives one empty field, and "a\t\tb" gives "a",
// "", "b".
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// The replacement cannot be undone on the other side; it only keeps a text from splitting fields
// or lines.
std::string FieldText(const std::string& text) {
    std::string fit = text;
    for (char& c : fit)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return fit;
}

std::vector<std::string> DeltaLines(std::vector<CheckOutcome>& before, const CheckTally& after) {
    std::vector<std::string> lines;
    for (const CheckInfo& info : Catalogue()) {
        // `at` throws if `before` has fewer entries than the catalogue.
        CheckOutcome& old = before.at(static_cast<size_t>(info.id));
        const CheckOutcome& now = after.outcome(info.id);
        if (now.ran == old.ran && now.runs == old.runs && now.failures == old.failures && now.cases == old.cases)
            continue;
        std::string line = "D\t" + std::to_string(static_cast<int>(info.id)) + "\t" +
                           std::to_string(now.runs - old.runs) + "\t" + std::to_string(now.failures - old.failures);
        // Seed and first-failure text are sent only when a check goes from zero failures to some;
        // later lines send "0", 0 and an empty text, so the parent keeps the first one.
        const bool first = old.failures == 0 && now.failures > 0;
        line += "\t" + std::string(first && now.seeded ? "1" : "0") + "\t" + std::to_string(first ? now.seed : 0);
        line += "\t" + (first ? FieldText(now.first_failure) : std::string());
        for (size_t i = 0; i < now.cases.size(); ++i) {
            // Case counts are matched by position and sent as differences. For example, old ("x",
            // 2) and now ("x", 5), ("y", 1) append "x 3 y 1".
            const int64_t had = i < old.cases.size() ? old.cases[i].second : 0;
            if (now.cases[i].second == had) continue;
            line += "\t" + FieldText(now.cases[i].first) + "\t" + std::to_string(now.cases[i].second - had);
        }
        lines.push_back(line);
        // Updating the snapshot makes the next call send only newer changes.
        old = now;
    }
    return lines;
}

bool MergeDelta(const std::vector<std::string>& fields, std::vector<CheckOutcome>& outcomes, bool* first_failure,
                CheckId* check) {
    // A short line or a different tag returns false and leaves the outputs untouched.
    if (fields.size() < 7 || fields[0] != "D") return false;
    const int index = std::atoi(fields[1].c_str());
    if (index < 0 || index >= static_cast<int>(outcomes.size())) return false;
    CheckOutcome& outcome = outcomes[static_cast<size_t>(index)];
    const int64_t failures = std::atoll(fields[3].c_str());
    *check = static_cast<CheckId>(index);
    *first_failure = outcome.failures == 0 && failures > 0;
    outcome.ran = true;
    outcome.runs += std::atoll(fields[2].c_str());
    if (*first_failure) {
        outcome.seeded = fields[4] == "1";
        outcome.seed = std::strtoull(fields[5].c_str(), nullptr, 10);
        outcome.first_failure = fields[6];
    }
    outcome.failures += failures;
    // Pairs start at field 7, and an odd trailing field is ignored. Cases are matched by name, so
    // the parent's order may differ from the worker's.
    for (size_t i = 7; i + 1 < fields.size(); i += 2) {
        const int64_t amount = std::atoll(fields[i + 1].c_str());
        bool found = false;
        for (auto& entry : outcome.cases)
            if (entry.first == fields[i]) {
                entry.second += amount;
                found = true;
            }
        if (!found) outcome.cases.emplace_back(fields[i], amount);
    }
    return true;
}

}  // namespace validation
