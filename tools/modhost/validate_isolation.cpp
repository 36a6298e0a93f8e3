/*
 * Builds the command lines for a validation run: the argument list of a worker process on one
 * library, and a single shell-quoted line that replays one encoded case. Both share AddShaping, so
 * a worker and a replay see the same declaration, strictness, held-back classes and thread
 * settings. Only the worker also gets the check and skip lists.
 */
#include "validate_isolation.h"

#include "child_process.h"

namespace modhost {

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // Comma-separated, with no leading comma: {"a","b"} gives "a,b", and an empty list gives an
    // empty string.
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// The options both a worker and a replay need: the declaration, what the
// hostile host may send, the threads.
void AddShaping(const ValidateOptions& arguments, std::vector<std::string>& command) {
    if (!arguments.declaration.empty()) command.insert(command.end(), {"--declaration", arguments.declaration});
    if (arguments.strict) command.push_back("--strict");
    if (!arguments.held_back.empty()) command.insert(command.end(), {"--hold-back", Joined(arguments.held_back)});
    if (arguments.threads >= 2) command.insert(command.end(), {"--threads", std::to_string(arguments.threads)});
    if (arguments.threads_only) command.push_back("--threads-only");
}

// Shell words: quoted where a shell would split or expand them.
std::string ShellWord(const std::string& word) {
    // Words made only of the listed characters stay bare. An empty word falls through and becomes
    // ''.
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                 "_-+=:,./@%") == std::string::npos)
        return word;
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::vector<std::string> WorkerCommand(const ValidateOptions& arguments, const std::string& path) {
    std::vector<std::string> command = {validation::ThisProgram(), "validate", path, "--worker",
                                        "--seed", std::to_string(arguments.seed),
                                        "--sequences", std::to_string(arguments.sequences),
                                        "--cycles", std::to_string(arguments.cycles)};
    AddShaping(arguments, command);
    if (!arguments.checks.empty()) command.insert(command.end(), {"--check", Joined(arguments.checks)});
    if (!arguments.skipped.empty()) command.insert(command.end(), {"--skip", Joined(arguments.skipped)});
    return command;
}

std::string ReplayCommand(const ValidateOptions& arguments, const std::string& path, const std::string& replay) {
    std::vector<std::string> command = {arguments.program, "validate", path, "--replay", replay};
    // A random sequence is its seed; any other step also needs the run's counts.
    const std::string step = replay.substr(0, replay.find(':'));
    if (step != "sequences" && step != "splitting" && step != "interleaving")
        command.insert(command.end(), {"--sequences", std::to_string(arguments.sequences), "--cycles",
                                       std::to_string(arguments.cycles)});
    AddShaping(arguments, command);
    std::string line;
    for (const std::string& word : command) line += (line.empty() ? "" : " ") + ShellWord(word);
    return line;
}

}  // namespace modhost
