/*
 * Runs a child program with its standard input, output and error on pipes, so the parent can talk
 * to it line by line and learn how it ended. start spawns the child and keeps the parent's pipe
 * ends. write and closeInput feed the child's input. readLine returns whole output lines and calls
 * pump to wait for more; pump also drains standard error into takeError, which splits it into
 * lines for the error_line callback and keeps a short tail of them. wait closes the input, drains
 * what is left of standard error, reaps the child and turns its status into a ChildEnd. Windows
 * and POSIX each have their own start, write, pump, kill and wait.
 */
#include "child_process.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace validation {

namespace {
// Only the most recent lines of standard error are kept in the tail.
constexpr size_t kErrorTailLines = 40;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

std::string ChildEnd::describe() const {
    char text[96];
    switch (kind) {
        case kExited:
#ifdef _WIN32
            // On Windows, exit codes at or above 0xC0000000 are exception statuses and are printed
            // in hex, with a name for a few of them.
            if (static_cast<uint32_t>(code) >= 0xC0000000u) {
                const char* what = "";
                switch (static_cast<uint32_t>(code)) {
                    case 0xC0000005u: what = " (access violation)"; break;
                    case 0xC000001Du: what = " (illegal instruction)"; break;
                    case 0xC0000094u: what = " (integer division by zero)"; break;
                    case 0xC00000FDu: what = " (stack overflow)"; break;
                    case 0xC0000409u: what = " (fast fail)"; break;
                    default: break;
                }
                std::snprintf(text, sizeof text, "exception 0x%08lX%s", static_cast<unsigned long>(code), what);
                return text;
            }
            if (code == 3) return "exit status 3 (abort)";
#endif
            return "exit status " + std::to_string(code);
        // Signals not listed here are printed by number alone.
        case kSignal: {
            const char* name = "";
            switch (code) {
                case 4: name = " (SIGILL)"; break;
                case 6: name = " (SIGABRT, abort)"; break;
                case 7: name = " (SIGBUS)"; break;
                case 8: name = " (SIGFPE)"; break;
                case 9: name = " (SIGKILL)"; break;
                case 11: name = " (SIGSEGV)"; break;
                default: break;
            }
            std::snprintf(text, sizeof text, "signal %d%s", static_cast<int>(code), name);
            return text;
        }
        case kKilled: return "killed";
        case kNotStarted: return "not started";
    }
    // Reached only when kind holds a value outside the enumeration.
    return "?";
}

// A killed child does not count as crashed; a signal or any nonzero exit status does.
bool ChildEnd::crashed() const { return kind == kSignal || (kind == kExited && code != 0); }

void ChildProcess::takeError(const char* data, size_t length) {
    m_err.append(data, length);
    size_t end;
    // Chunks from the pipe can split a line, so the unfinished remainder stays in m_err until a
    // later chunk ends it or wait flushes it. Example: "ab\ncd" takes the line "ab" and keeps
    // "cd".
    while ((end = m_err.find('\n')) != std::string::npos) {
        takeErrorLine(m_err.substr(0, end));
        m_err.erase(0, end + 1);
    }
}

void ChildProcess::takeErrorLine(std::string line) {
    // Strips the carriage return of CRLF endings. The callback sees each line before it joins the
    // tail, and the tail drops its oldest line once it holds more than the limit.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (m_error_line) m_error_line(line);
    m_error_tail.push_back(std::move(line));
    if (m_error_tail.size() > kErrorTailLines) m_error_tail.pop_front();
}

// A line already buffered is returned without reading. Once the output pipe has closed, an
// unterminated last fragment is returned as one line and only then kEnd. The timeout covers the
// whole wait, and each pump gets only the time that is left.
ChildProcess::Read ChildProcess::readLine(std::string& line, double timeout_seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const size_t end = m_out.find('\n');
        if (end != std::string::npos) {
            line = m_out.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            m_out.erase(0, end + 1);
            return Read::kLine;
        }
        if (!m_out_open) {
            if (m_out.empty()) return Read::kEnd;
            line.swap(m_out);
            m_out.clear();
            return Read::kLine;
        }
        const double left = timeout_seconds - SecondsSince(start);
        if (left <= 0) return Read::kTimeout;
        pump(left);
    }
}

#ifdef _WIN32

namespace {

std::string Quoted(const std::string& argument) {
    // Follows the Windows command-line convention: backslashes are doubled only before a quote or
    // the closing quote. Example: a\"b becomes "a\\\"b". An empty argument becomes "".
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

bool InheritablePipe(HANDLE* read_end, HANDLE* write_end, bool parent_reads) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    // The pipe is created inheritable with a 64 KiB buffer. The parent's end is then made
    // non-inheritable, so the child receives only its own end.
    if (!CreatePipe(read_end, write_end, &attributes, 1 << 16)) return false;
    SetHandleInformation(parent_reads ? *read_end : *write_end, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void CloseHandleOnce(void*& handle) {
    if (handle != nullptr) CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

// What a pipe holds now, read without blocking; false once it is closed.
bool ReadAvailable(void* pipe, std::string& into, bool* got) {
    DWORD available = 0;
    // Peeking first keeps the read from blocking. A pipe with nothing available reports open with
    // nothing appended, and got is left as the caller set it.
    if (!PeekNamedPipe(static_cast<HANDLE>(pipe), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    char chunk[4096];
    DWORD read = 0;
    if (!ReadFile(static_cast<HANDLE>(pipe), chunk, available < sizeof chunk ? available : sizeof chunk, &read,
                  nullptr))
        return false;
    into.append(chunk, read);
    *got = read > 0;
    return true;
}

}  // namespace

std::string ThisProgram() {
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

bool ChildProcess::start(const std::vector<std::string>& arguments, std::function<void(const std::string&)> error_line,
                         std::string* error) {
    m_error_line = std::move(error_line);
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    if (!InheritablePipe(&in_read, &in_write, false) || !InheritablePipe(&out_read, &out_write, true) ||
        !InheritablePipe(&err_read, &err_write, true)) {
        *error = "no pipe";
        return false;
    }
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + Quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    // CreateProcessA needs a writable command buffer, hence &command[0]. Inheriting handles is
    // what passes the standard handles to the child.
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process);
    // The child's ends are closed in the parent whether or not the start worked. Once the child
    // exits, no writer is left, so the parent's reads see the pipes close.
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (!started) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(err_read);
        *error = "CreateProcess failed for " + arguments.front() + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_in = in_write;
    m_out_pipe = out_read;
    m_err_pipe = err_read;
    m_out_open = m_err_open = m_running = true;
    return true;
}

void ChildProcess::write(const std::string& text) {
    if (m_in == nullptr) return;
    DWORD written = 0;
    WriteFile(static_cast<HANDLE>(m_in), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ChildProcess::closeInput() { CloseHandleOnce(m_in); }

// Polls both pipes and sleeps between empty rounds, with the pause doubling from 1 ms up to 16 ms
// and resetting whenever data arrives. It returns true as soon as output arrives or when the time
// runs out with output still open, and false once output has closed.
bool ChildProcess::pump(double timeout_seconds) {
    const auto start = std::chrono::steady_clock::now();
    DWORD pause = 1;
    for (;;) {
        bool got = false;
        if (m_err_open) {
            std::string text;
            m_err_open = ReadAvailable(m_err_pipe, text, &got);
            if (!text.empty()) takeError(text.data(), text.size());
        }
        if (m_out_open) {
            bool got_out = false;
            m_out_open = ReadAvailable(m_out_pipe, m_out, &got_out);
            if (got_out) return true;
            got = got || got_out;
        }
        if (!m_out_open) return false;
        if (SecondsSince(start) >= timeout_seconds) return true;
        if (got) {
            pause = 1;
            continue;
        }
        Sleep(pause);
        if (pause < 16) pause *= 2;
    }
}

void ChildProcess::kill() {
    if (!m_running) return;
    // The child is ended with exit code 1; m_killed makes wait report it as killed rather than as
    // that exit code.
    TerminateProcess(static_cast<HANDLE>(m_process), 1);
    m_killed = true;
}

ChildEnd ChildProcess::wait() {
    ChildEnd end;
    if (!m_running) return end;
    // Closing the input first lets a child that reads its input to the end see end-of-file and
    // finish before the unbounded wait.
    closeInput();
    WaitForSingleObject(static_cast<HANDLE>(m_process), INFINITE);
    // What is still in the error pipe.
    while (m_err_open) {
        bool got = false;
        std::string text;
        m_err_open = ReadAvailable(m_err_pipe, text, &got);
        if (!text.empty()) takeError(text.data(), text.size());
        if (!got) break;
    }
    if (!m_err.empty()) {
        // A final error line without a newline is still delivered.
        takeErrorLine(m_err);
        m_err.clear();
    }
    DWORD code = 0;
    GetExitCodeProcess(static_cast<HANDLE>(m_process), &code);
    end.kind = m_killed ? ChildEnd::kKilled : ChildEnd::kExited;
    end.code = code;
    CloseHandleOnce(m_process);
    CloseHandleOnce(m_out_pipe);
    CloseHandleOnce(m_err_pipe);
    m_running = false;
    return end;
}

#else

namespace {
// Close-on-exec keeps these pipes out of any other program this process starts. The duplicates
// made on the child's descriptors 0 to 2 do not carry the flag.
bool CloexecPipe(int ends[2]) {
    if (pipe(ends) != 0) return false;
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    return true;
}

void CloseOnce(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}
}  // namespace

std::string ThisProgram() {
    char path[4096];
    // readlink does not terminate the path, so its returned length sets the string's size. On
    // failure the result is empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

bool ChildProcess::start(const std::vector<std::string>& arguments, std::function<void(const std::string&)> error_line,
                         std::string* error) {
    m_error_line = std::move(error_line);
    int in[2], out[2], err[2];
    if (!CloexecPipe(in) || !CloexecPipe(out) || !CloexecPipe(err)) {
        *error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    // argv points into the caller's strings, which outlive the spawn. posix_spawn does not search
    // PATH, so argv[0] must be a path to the program.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, which is why strerror takes
    // its result.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        *error = "cannot start " + arguments.front() + ": " + std::strerror(failed);
        return false;
    }
    // A child that ends before reading all its input must not end its parent.
    std::signal(SIGPIPE, SIG_IGN);
    m_pid = pid;
    m_in = in[1];
    m_out_fd = out[0];
    m_err_fd = err[0];
    m_out_open = m_err_open = m_running = true;
    return true;
}

void ChildProcess::write(const std::string& text) {
    size_t done = 0;
    // Retries after partial writes. It stops on an error or a zero-byte write, for example once
    // the child has closed its input; with SIGPIPE ignored that shows up as a failed write.
    while (m_in >= 0 && done < text.size()) {
        const ssize_t written = ::write(m_in, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

void ChildProcess::closeInput() { CloseOnce(m_in); }

bool ChildProcess::pump(double timeout_seconds) {
    // A closed pipe gets descriptor -1, which poll skips.
    pollfd fds[2] = {{m_out_open ? m_out_fd : -1, POLLIN, 0}, {m_err_open ? m_err_fd : -1, POLLIN, 0}};
    // Adding 1 ms keeps a sub-millisecond remainder from turning into a zero timeout: 0.0004 s
    // still waits 1 ms.
    const int milliseconds = static_cast<int>(timeout_seconds * 1000.0) + 1;
    if (poll(fds, 2, milliseconds) <= 0) return m_out_open;
    char chunk[8192];
    // At most one read per pipe is made per pump. A hang-up also sets revents, and the read of 0
    // bytes that follows marks the pipe closed.
    if (fds[1].revents != 0) {
        const ssize_t got = read(m_err_fd, chunk, sizeof chunk);
        if (got > 0) takeError(chunk, static_cast<size_t>(got));
        else m_err_open = false;
    }
    if (fds[0].revents != 0) {
        const ssize_t got = read(m_out_fd, chunk, sizeof chunk);
        if (got > 0) m_out.append(chunk, static_cast<size_t>(got));
        else m_out_open = false;
    }
    return m_out_open;
}

void ChildProcess::kill() {
    if (!m_running) return;
    ::kill(m_pid, SIGKILL);
    m_killed = true;
}

ChildEnd ChildProcess::wait() {
    ChildEnd end;
    if (!m_running) return end;
    closeInput();
    // The rest of standard error: a sanitizer's report comes last.
    char chunk[8192];
    ssize_t got;
    while (m_err_open && (got = read(m_err_fd, chunk, sizeof chunk)) > 0) takeError(chunk, static_cast<size_t>(got));
    if (!m_err.empty()) {
        takeErrorLine(m_err);
        m_err.clear();
    }
    int status = 0;
    waitpid(m_pid, &status, 0);
    // A kill takes precedence over the status that waitpid reports.
    if (m_killed) {
        end.kind = ChildEnd::kKilled;
    } else if (WIFSIGNALED(status)) {
        end.kind = ChildEnd::kSignal;
        end.code = WTERMSIG(status);
    } else {
        end.kind = ChildEnd::kExited;
        end.code = WEXITSTATUS(status);
    }
    CloseOnce(m_out_fd);
    CloseOnce(m_err_fd);
    m_running = false;
    return end;
}

#endif

// Both platforms: a child still running when its owner goes is ended, not left behind.
ChildProcess::~ChildProcess() {
    // The kill is followed by wait so the child is reaped and its pipes are closed.
    if (m_running) {
        kill();
        wait();
    }
}

}  // namespace validation
