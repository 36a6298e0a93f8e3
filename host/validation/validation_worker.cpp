#include "validation_worker.h"

#include <cstdio>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "call_trace.h"
#include "replay_case.h"
#include "sequence_checks.h"
#include "validation_setup.h"
#include "validation_steps.h"
#include "worker_protocol.h"

namespace validation {

namespace {

// Flushed after every line, so the parent has each line even if the module later kills the
// process.
void Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SayCall(const std::string& call) { Say("C\t" + FieldText(call)); }

#ifdef _WIN32
// Without this Windows (and Wine) would start a debugger or show a dialog
// for an exception the module raised and nobody caught; the parent is told
// what it was, and the process ends with its code.
LONG WINAPI TellUncaughtException(EXCEPTION_POINTERS* exception) {
    char line[128];
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    // Only the address is told; the exception code becomes the process's exit code through
    // TerminateProcess.
    std::snprintf(line, sizeof line, "X\tat %p", record->ExceptionAddress);
    Say(line);
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

class Worker {
public:
    Worker(const Subject& subject, const ValidationOptions& options) : m_subject(subject), m_options(options) {}

    // before starts as empty outcomes and is handed by reference to DeltaLines on every send, so
    // each unit's findings go out just before its U line.
    void run(Step step) {
        CheckTally tally;
        std::vector<CheckOutcome> before(Catalogue().size());
        StepHooks hooks;
        hooks.unit_done = [&](int unit) {
            sayDeltas(before, tally);
            Say("U\t" + std::to_string(unit));
        };
        hooks.case_started = [](const std::string& name) { Say("K\t" + FieldText(name)); };
        // Always from unit 0: a worker runs the whole step.
        RunStep(m_subject, step, m_options, 0, tally, hooks);
        sayDeltas(before, tally);
        Say("S");
    }

    void replay(const ReplayCase& replay, bool trace) {
        CheckTally tally;
        std::vector<CheckOutcome> before(Catalogue().size());
        // Tracing is turned off after the replay so that later commands are not traced.
        if (trace) SetCallTrace(&SayCall);
        ReplayInProcess(m_subject, replay, m_options, tally);
        SetCallTrace(nullptr);
        sayDeltas(before, tally);
        std::string failed;
        for (const CheckInfo& info : Catalogue())
            if (tally.outcome(info.id).failures > 0) failed += (failed.empty() ? "" : ",") + std::string(info.name);
        Say("R\t" + failed);
    }

    void describe(const ReplayCase& replay) {
        const Sequence sequence = SequenceOfCase(m_subject, replay, m_options);
        Say("A\t" + std::to_string(sequence.actions.size()) + "\t" + std::to_string(sequence.length) + "\t" +
            std::to_string(sequence.block_size) + "\t" + FieldText(sequence.describe()));
    }

private:
    static void sayDeltas(std::vector<CheckOutcome>& before, const CheckTally& tally) {
        for (const std::string& line : DeltaLines(before, tally)) Say(line);
    }

    const Subject& m_subject;
    const ValidationOptions& m_options;
};

}  // namespace

int RunValidationWorker(const std::string& path, const ValidationOptions& options, std::istream& commands) {
#ifdef _WIN32
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&TellUncaughtException);
#endif
    // A failed set-up answers E, with the identifier only if the library loaded, and ends with 0
    // before reading any command.
    const ValidationSetup setup = SetUpValidation(path, options.declaration);
    if (!setup.ready()) {
        Say("E\t" + FieldText(setup.error) + "\t" + (setup.library ? FieldText(setup.library->identity().identifier) : ""));
        return 0;
    }
    const Subject subject = SubjectOf(setup);
    Say("I\t" + FieldText(setup.library->identity().identifier) + "\t" + AbilitiesText(AbilitiesOf(subject)));
    Worker worker(subject, options);
    std::string line;
    while (std::getline(commands, line)) {
        // Drops a trailing carriage return so that commands sent with CRLF line ends still parse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string command;
        std::string argument;
        words >> command >> argument;
        // An unknown step name is ignored. Every other command has its argument parsed as a replay
        // case, so even an unknown command answers E when that argument does not parse.
        if (command == "run") {
            Step step;
            if (StepNamed(argument, &step)) worker.run(step);
            continue;
        }
        ReplayCase replay;
        std::string error;
        if (!ParseReplayCase(argument, &replay, &error)) {
            Say("E\t" + FieldText(error));
            continue;
        }
        if (command == "replay" || command == "trace") worker.replay(replay, command == "trace");
        if (command == "describe") worker.describe(replay);
    }
    return 0;
}

}  // namespace validation
