// A file of the source tree as the test program opens it: under Wine the
// machine's root is the drive Z:.
#ifndef TESTS_HOST_SOURCE_PATH_H
#define TESTS_HOST_SOURCE_PATH_H

#include <string>

inline std::string SourcePath(const std::string& absolute) {
#ifdef _WIN32
    return "Z:" + absolute;
#else
    return absolute;
#endif
}

#endif
