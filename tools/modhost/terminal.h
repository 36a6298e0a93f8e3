// Whether a person watches standard error: progress lines are for them only.
#ifndef TOOLS_MODHOST_TERMINAL_H
#define TOOLS_MODHOST_TERMINAL_H

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace modhost {

inline bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace modhost

#endif
