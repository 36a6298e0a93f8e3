/*
 * Runs the validation steps in a child worker process and turns a worker's crash or hang into a
 * finding of the step it was in. IsolatedRun queues every pending step on the main Worker as "run"
 * commands, then reads its lines: D lines merge check outcomes, U and K lines track the current
 * unit and hostile case, and S lines close a step. When the worker ends early, the step it was in
 * is recorded as crashed and a new worker starts on the steps left. A second, helper Worker takes
 * describe, replay and trace commands for shrinking and tracing. After all steps, failures first
 * seen in random sequences are reduced, and each failing check with a known origin gets a replay
 * command.
 */
#include "isolated_validation.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "child_process.h"
#include "replay_case.h"
#include "shrink.h"
#include "validation_steps.h"
#include "worker_protocol.h"

namespace validation {

namespace {

// How many traced calls lastCalls keeps: its deque drops the oldest once it holds more than four.
constexpr size_t kLastCalls = 4;

// Where a check's first failure came from.
struct Origin {
    // False until a D line reports a check's first failure; crashed clears it again so
    // reduceFailures skips a check already reduced there.
    bool known = false;
    Step step = Step::kSequences;
    // One more than the index on the latest U line, 0 before any; caseOf adds it to the base seed
    // for steps with sequence units.
    int unit = 0;
};

// How a worker stopped before its work was done.
struct Stop {
    // True when readLine timed out and the worker was killed; end still holds the killed process's
    // end, but describe and sameAs ignore it.
    bool hung = false;
    ChildEnd end;
    std::string exception;  // where an exception nobody caught was raised, as the worker tells (Windows)
    std::string sanitizer;  // a sanitizer's summary line, when one ended it
    std::string describe(double timeout) const {
        // With a 60 second timeout this reads "did not return within 60 s (--timeout)".
        if (hung) return "did not return within " + FormatSeconds(timeout) + " (--timeout)";
        std::string text = "crashed: " + end.describe();
        if (!exception.empty()) text += " " + exception;
        if (!sanitizer.empty()) text += ": " + sanitizer;
        return text;
    }
    // Two stops alike: the same signal, exception or exit, or both hangs.
    bool sameAs(const Stop& other) const {
        // Any two hangs match however the kill ended; a hang never matches a crash, and two
        // crashes must share both end kind and code.
        return hung == other.hung && (hung || (end.kind == other.end.kind && end.code == other.end.code));
    }
    static std::string FormatSeconds(double seconds) {
        char text[32];
        // %g prints 60.0 as "60" and 2.5 as "2.5"; the buffer bounds the text to 31 characters.
        std::snprintf(text, sizeof text, "%g s", seconds);
        return text;
    }
};

// A sanitizer's own words on what ended the worker: its summary, or
// UndefinedBehaviorSanitizer's one line.
std::string SanitizerSummary(const std::deque<std::string>& tail) {
    // Searches newest lines first, so the latest summary wins, and substr(9) drops the "SUMMARY: "
    // prefix; a runtime-error line counts only when no summary is found.
    for (auto line = tail.rbegin(); line != tail.rend(); ++line)
        if (line->rfind("SUMMARY: ", 0) == 0) return line->substr(9);
    for (auto line = tail.rbegin(); line != tail.rend(); ++line)
        if (line->find(": runtime error: ") != std::string::npos) return *line;
    return "";
}

// A worker: started on demand, answering commands line by line.
class Worker {
public:
    // The settings are held by reference and must outlive the worker; pass_errors decides whether
    // this worker's standard error lines go to error_line.
    Worker(const IsolationSettings& isolation, bool pass_errors) : m_isolation(isolation), m_pass_errors(pass_errors) {}

    // Starts one if none runs; false (with `error`) when none can start or
    // the library cannot be set up.
    bool ready(std::string* error) {
        // A running child is reused, so every command goes to the same process until it ends.
        if (m_child) return true;
        m_child = std::make_unique<ChildProcess>();
        std::function<void(const std::string&)> pass;
        if (m_pass_errors && m_isolation.error_line) pass = m_isolation.error_line;
        if (!m_child->start(m_isolation.worker, pass, error)) {
            m_child.reset();
            return false;
        }
        std::string line;
        while (next(line, m_isolation.timeout_seconds)) {
            const auto fields = SplitFields(line);
            if (fields[0] == "I" && fields.size() >= 3) {
                identifier = fields[1];
                abilities = AbilitiesFromText(fields[2]);
                return true;
            }
            if (fields[0] == "E" && fields.size() >= 2) {
                *error = fields[1];
                if (fields.size() >= 3) identifier = fields[2];
                // finish closes input and waits, so the failed worker is gone and the next ready
                // starts a new one.
                finish();
                return false;
            }
        }
        *error = "the worker ended before the library was set up: " + stop.describe(m_isolation.timeout_seconds);
        return false;
    }

    // Dereferences the child: call only after ready returned true.
    void send(const std::string& command) { m_child->write(command + "\n"); }
    // Closing standard input tells the worker no more commands follow.
    void endInput() { m_child->closeInput(); }

    // The next line; false when the worker ended or hung (`stop` says how).
    bool next(std::string& line, double timeout) {
        const ChildProcess::Read read = m_child->readLine(line, timeout);
        if (read == ChildProcess::Read::kLine) {
            // An X line names where an uncaught exception was raised; it is kept for the next
            // stop, and the line still goes back to the caller.
            if (line.rfind("X\t", 0) == 0) m_exception = line.substr(2);
            return true;
        }
        // Any other read means the worker ended or went silent: stop is rebuilt, a silent worker
        // is killed first, and its end, exception note and sanitizer summary are gathered.
        stop = Stop{};
        if (read == ChildProcess::Read::kTimeout) {
            stop.hung = true;
            m_child->kill();
        }
        stop.end = m_child->wait();
        stop.exception = m_exception;
        stop.sanitizer = SanitizerSummary(m_child->errorTail());
        // Dropping the child makes the next ready start a fresh worker.
        m_child.reset();
        m_exception.clear();
        return false;
    }

    // Unlike next, finish leaves stop untouched; it is for a worker expected to end on closed
    // input.
    void finish() {
        if (!m_child) return;
        m_child->closeInput();
        m_child->wait();
        m_child.reset();
    }

    std::string identifier;
    RunAbilities abilities;
    Stop stop;

private:
    const IsolationSettings& m_isolation;
    bool m_pass_errors;
    std::unique_ptr<ChildProcess> m_child;
    std::string m_exception;
};

// One library's validation across worker processes; outcomes, details and origins are vectors
// indexed by CheckId and sized to the whole catalogue.
class IsolatedRun {
public:
    IsolatedRun(const std::string& path, const ValidationOptions& options, const IsolationSettings& isolation)
        : m_options(options), m_isolation(isolation), m_main(isolation, true), m_helper(isolation, false) {
        m_report.path = path;
        m_outcomes.resize(Catalogue().size());
        m_details.resize(Catalogue().size());
        m_origins.resize(Catalogue().size());
    }

    // Each pass starts a worker if none runs, queues every pending step and reads until they
    // finish or the worker stops; runSteps removes finished steps and the crashed one, so the next
    // pass resumes after it. A worker that cannot start ends the run with only the identifier and
    // error.
    LibraryReport run() {
        const std::vector<Step> steps = StepsOf(m_options);
        std::deque<Step> pending(steps.begin(), steps.end());
        while (!pending.empty()) {
            std::string error;
            if (!m_main.ready(&error)) {
                m_report.identifier = m_main.identifier;
                m_report.error = error;
                return m_report;
            }
            m_report.identifier = m_main.identifier;
            for (Step step : pending) m_main.send(std::string("run ") + NameOf(step));
            m_main.endInput();  // a worker that ran them all ends
            runSteps(pending);
        }
        m_main.finish();
        reduceFailures();
        // Reports are built from the merged outcomes and the main worker's abilities; details are
        // attached afterwards by check id.
        m_report.checks = ReportChecks(m_outcomes, m_options, m_main.abilities);
        for (CheckReport& check : m_report.checks) check.details = m_details[static_cast<size_t>(check.id)];
        return m_report;
    }

private:
    // Reads the worker's lines while it runs `pending`; a step ends with its
    // S line, or with the worker.
    void runSteps(std::deque<Step>& pending) {
        // unit and hostile_case tell crashed where in the front step the worker was; both reset at
        // each S line.
        int unit = 0;
        std::string hostile_case;
        const std::string* name = nullptr;
        std::string step_name;
        auto announce = [&]() {
            step_name = NameOf(pending.front());
            name = &step_name;
            if (m_options.progress) m_options.progress(step_name);
        };
        announce();
        std::string line;
        while (m_main.next(line, m_isolation.timeout_seconds)) {
            const auto fields = SplitFields(line);
            const std::string& kind = fields[0];
            if (kind == "D") {
                bool first = false;
                CheckId check;
                // MergeDelta folds the D line into m_outcomes; only a check's first failure
                // records an origin, so later failures never move where reduction starts.
                if (MergeDelta(fields, m_outcomes, &first, &check) && first) {
                    m_origins[static_cast<size_t>(check)] = {true, pending.front(), unit};
                    tellFound(check);
                }
            } else if (kind == "U" && fields.size() >= 2) {
                // A line "U 4" sets unit to 5, which sequence_progress reports against the step's
                // unit count.
                unit = std::atoi(fields[1].c_str()) + 1;
                if (m_options.sequence_progress)
                    m_options.sequence_progress(*name, unit, UnitsOf(pending.front(), m_options));
            } else if (kind == "K" && fields.size() >= 2) {
                hostile_case = fields[1];
                if (m_options.case_progress) m_options.case_progress(hostile_case);
            } else if (kind == "S") {
                pending.pop_front();
                // Returning here is needed before announce, which reads pending.front().
                if (pending.empty()) return;
                unit = 0;
                hostile_case.clear();
                announce();
            }
        }
        if (pending.empty()) return;
        // The worker ended or hung inside this step.
        const Step step = pending.front();
        // Popping the crashed step makes the next worker start at the step after it; the crashed
        // step's remaining units are not retried.
        pending.pop_front();
        crashed(step, unit, hostile_case, m_main.stop);
    }

    void tellFound(CheckId check) {
        if (!m_isolation.found) return;
        m_isolation.found(std::string(InfoOf(check).name) + ": " + DescribeFailure(m_outcomes[static_cast<size_t>(check)]));
    }

    ReplayCase caseOf(Step step, int unit) const {
        ReplayCase replay;
        replay.step = step;
        // Seed 100 at unit 3 replays with seed 103; steps without sequence units replay with the
        // base seed.
        replay.seed = m_options.seed + (HasSequenceUnits(step) ? static_cast<uint64_t>(unit) : 0);
        return replay;
    }

    // Records the crash as a failure of the step's check, replacing its first failure and details;
    // for the sequences step it shrinks the case to one that stops the same way, then traces the
    // last calls and adds a replay command.
    void crashed(Step step, int unit, const std::string& hostile_case, const Stop& stop) {
        const CheckId check = CheckOf(step);
        CheckOutcome& outcome = m_outcomes[static_cast<size_t>(check)];
        ReplayCase replay = caseOf(step, unit);
        std::string where;
        if (HasSequenceUnits(step))
            where = " in sequence " + std::to_string(unit + 1) + " of " + std::to_string(UnitsOf(step, m_options));
        if (!hostile_case.empty()) where += " in the case " + hostile_case;
        const std::string text = "the module " + stop.describe(m_isolation.timeout_seconds) + where +
                                 "; the step's other units were not run";
        outcome.ran = true;
        outcome.failures += 1;
        // A crash outweighs whatever the check found before it.
        outcome.first_failure = text;
        outcome.seeded = HasSequenceUnits(step);
        outcome.seed = replay.seed;
        std::vector<std::string>& details = m_details[static_cast<size_t>(check)];
        details.clear();
        if (m_isolation.found) m_isolation.found(std::string(InfoOf(check).name) + ": " + DescribeFailure(outcome));
        // A candidate matches only if the helper stops the same way (sameAs); one that finishes
        // with an R line does not count.
        if (step == Step::kSequences)
            replay = reduce(replay, [&](const std::vector<std::string>&, const Stop* ended) {
                return ended != nullptr && ended->sameAs(stop);
            }, details);
        lastCalls(replay, details);
        details.push_back("replay: " + m_isolation.replay_command(replay.encode()));
        m_origins[static_cast<size_t>(check)].known = false;  // reduced here already
    }

    // Runs a command on the helper worker: the fields of its R line, or the
    // way it stopped.
    bool replayOnHelper(const ReplayCase& replay, std::vector<std::string>* result, Stop* stop,
                        std::string* first_failure = nullptr) {
        std::string error;
        if (!m_helper.ready(&error)) {
            *stop = m_helper.stop;
            return false;
        }
        m_helper.send("replay " + replay.encode());
        std::string line;
        while (m_helper.next(line, m_isolation.timeout_seconds)) {
            auto fields = SplitFields(line);
            // Field 6 of a D line is taken as a failure text; only the first nonempty one is kept.
            if (fields[0] == "D" && first_failure != nullptr && fields.size() >= 7 && !fields[6].empty() &&
                first_failure->empty())
                *first_failure = fields[6];
            // An R line ends the replay and leaves the helper running for the next command.
            if (fields[0] == "R") {
                *result = fields;
                return true;
            }
        }
        *stop = m_helper.stop;
        return false;
    }

    using FailsAlike = std::function<bool(const std::vector<std::string>& result, const Stop* stop)>;

    // The smallest case of a failing sequence within the time allowed; its
    // description goes into `details`.
    ReplayCase reduce(const ReplayCase& start, const FailsAlike& alike, std::vector<std::string>& details) {
        ShrinkStart shrink;
        shrink.replay = start;
        std::string before;
        // If the helper cannot describe the start case, nothing is shrunk and the start case comes
        // back unchanged.
        if (!describe(start, &shrink.actions, &shrink.length, &shrink.block_size, &before)) return start;
        // Each candidate is judged by the caller's rule, given either the R fields or, when the
        // helper stopped, its stop.
        auto fails = [&](const ReplayCase& candidate) {
            std::vector<std::string> result;
            Stop stop;
            if (replayOnHelper(candidate, &result, &stop)) return alike(result, nullptr);
            return alike({}, &stop);
        };
        const ShrinkResult result = Shrink(shrink, fails, m_isolation.shrink_seconds);
        std::string after;
        int actions = 0;
        int64_t length = 0;
        int32_t block = 0;
        // An unreduced or undescribable result leaves details untouched and returns the start
        // case.
        if (!result.replay.reduced() || !describe(result.replay, &actions, &length, &block, &after)) return start;
        details.push_back("smallest case: " + after + " (from " + before + "; " + std::to_string(result.tries) +
                          " tries" + (result.finished ? "" : ", stopped by --shrink-seconds") + ")");
        return result.replay;
    }

    // Sends describe and waits for an A line holding action count, length, block size and text,
    // skipping other lines; false if the helper stops first.
    bool describe(const ReplayCase& replay, int* actions, int64_t* length, int32_t* block, std::string* text) {
        std::string error;
        if (!m_helper.ready(&error)) return false;
        m_helper.send("describe " + replay.encode());
        std::string line;
        while (m_helper.next(line, m_isolation.timeout_seconds)) {
            const auto fields = SplitFields(line);
            if (fields[0] != "A" || fields.size() < 5) continue;
            *actions = std::atoi(fields[1].c_str());
            *length = std::atoll(fields[2].c_str());
            *block = std::atoi(fields[3].c_str());
            *text = fields[4];
            return true;
        }
        return false;
    }

    // Replays the case once more telling each call first: the last ones
    // before the worker stopped.
    void lastCalls(const ReplayCase& replay, std::vector<std::string>& details) {
        std::string error;
        if (!m_helper.ready(&error)) return;
        m_helper.send("trace " + replay.encode());
        std::deque<std::string> calls;
        std::string line;
        // Stays true when next fails, meaning the helper ended or hung during the trace; an R line
        // means the case finished and nothing is reported.
        bool stopped = true;
        while (m_helper.next(line, m_isolation.timeout_seconds)) {
            const auto fields = SplitFields(line);
            if (fields[0] == "R") {
                stopped = false;
                break;
            }
            if (fields[0] != "C" || fields.size() < 2) continue;
            calls.push_back(fields[1]);
            // Only the newest kLastCalls C lines remain: with six calls traced, the last four are
            // listed.
            if (calls.size() > kLastCalls) calls.pop_front();
        }
        if (!stopped || calls.empty()) return;
        details.push_back("last calls before it:");
        for (const std::string& call : calls) details.push_back("  " + call);
    }

    // Each check whose first failure a random sequence showed gets that
    // sequence reduced, and every failure a replay line.
    void reduceFailures() {
        for (const CheckInfo& info : Catalogue()) {
            const size_t index = static_cast<size_t>(info.id);
            const Origin& origin = m_origins[index];
            // Skips checks whose origin crashed cleared, or with no failures at all.
            if (!origin.known || m_outcomes[index].failures == 0) continue;
            std::vector<std::string>& details = m_details[index];
            ReplayCase replay = caseOf(origin.step, origin.unit);
            if (origin.step == Step::kSequences) {
                const std::string name = info.name;
                // Other steps skip shrinking and only get a replay line. Here a candidate matches
                // when the helper finishes and field 1 of its R line, a comma list, names this
                // check; wrapping both sides in commas keeps "a" from matching inside "ab".
                replay = reduce(replay, [&](const std::vector<std::string>& result, const Stop* stop) {
                    if (stop != nullptr || result.size() < 2) return false;
                    std::string listed = "," + result[1] + ",";
                    return listed.find("," + name + ",") != std::string::npos;
                }, details);
                if (replay.reduced()) {
                    std::vector<std::string> result;
                    Stop stop;
                    std::string failure;
                    // Replays the reduced case once more to quote its first failure text.
                    if (replayOnHelper(replay, &result, &stop, &failure) && !failure.empty())
                        details.push_back("there: " + failure);
                }
            }
            details.push_back("replay: " + m_isolation.replay_command(replay.encode()));
        }
        // The helper is shut down only after every check has been handled.
        m_helper.finish();
    }

    const ValidationOptions& m_options;
    const IsolationSettings& m_isolation;
    Worker m_main;
    Worker m_helper;
    LibraryReport m_report;
    std::vector<CheckOutcome> m_outcomes;
    std::vector<std::vector<std::string>> m_details;
    std::vector<Origin> m_origins;
};

}  // namespace

LibraryReport ValidateInWorkers(const std::string& path, const ValidationOptions& options,
                                const IsolationSettings& isolation) {
    // The settings and options are held by reference only for the length of this call.
    return IsolatedRun(path, options, isolation).run();
}

}  // namespace validation
