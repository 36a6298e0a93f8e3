// A child process with its standard input, output and error on pipes: lines
// written to it, lines read from it with a time limit, its standard error
// passed on line by line as it comes, killed when it hangs, and how it ended.
// POSIX spawn on Linux; CreateProcess, pipes and TerminateProcess on Windows.
#ifndef HOST_VALIDATION_CHILD_PROCESS_H
#define HOST_VALIDATION_CHILD_PROCESS_H

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace validation {

// How a child ended.
struct ChildEnd {
    enum Kind { kExited, kSignal, kKilled, kNotStarted };
    Kind kind = kNotStarted;
    int64_t code = 0;  // exit status, signal or (Windows) exception code
    // "exit status 1", "signal 11 (SIGSEGV)", "exception 0xC0000005 (access violation)" ...
    std::string describe() const;
    // Whether it ended in a way no finished run ends: a signal, an exception, an abort.
    bool crashed() const;
};

// The program running now, for a child of the same program.
std::string ThisProgram();

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `arguments` starts with the program. Each line of the child's standard
    // error goes to `error_line` (when set); the last few are kept either way.
    bool start(const std::vector<std::string>& arguments, std::function<void(const std::string&)> error_line,
               std::string* error);
    void write(const std::string& text);
    void closeInput();

    enum class Read { kLine, kEnd, kTimeout };
    // The next line of standard output (without its line end).
    Read readLine(std::string& line, double timeout_seconds);
    void kill();
    // Waits for the end (after kEnd, or after kill()).
    ChildEnd wait();
    const std::deque<std::string>& errorTail() const { return m_error_tail; }

private:
    bool pump(double timeout_seconds);  // reads what comes within the time; false at the end of output
    void takeError(const char* data, size_t length);
    void takeErrorLine(std::string line);

    std::function<void(const std::string&)> m_error_line;
    std::string m_out;
    std::string m_err;
    std::deque<std::string> m_error_tail;
    bool m_out_open = false;
    bool m_err_open = false;
    bool m_killed = false;
    bool m_running = false;
#ifdef _WIN32
    void* m_process = nullptr;
    void* m_in = nullptr;
    void* m_out_pipe = nullptr;
    void* m_err_pipe = nullptr;
#else
    int m_pid = -1;
    int m_in = -1;
    int m_out_fd = -1;
    int m_err_fd = -1;
#endif
};

}  // namespace validation

#endif
