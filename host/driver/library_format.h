// What a library file is, from its header: a Linux (ELF) or Windows (PE)
// image, for 32 or 64 bits. A loader refuses a library of the wrong width or
// platform with a word like "wrong ELF class" or a bare error number; a
// module developer needs to hear which modhost loads it instead.
#ifndef HOST_DRIVER_LIBRARY_FORMAT_H
#define HOST_DRIVER_LIBRARY_FORMAT_H

#include <cstdint>
#include <string>

namespace host {

struct LibraryFormat {
    enum Platform { kUnknown, kLinux, kWindows } platform = kUnknown;
    int bits = 0;             // 32 or 64; 0 when the header does not say
    bool x86_family = false;  // Intel's 32-bit or 64-bit processors, which modhost runs on
    uint16_t machine = 0;     // the header's processor number
};

LibraryFormat ReadLibraryFormat(const std::string& path);

// Why this build of modhost cannot load a library of `format`, and which
// tool can; "" when this build loads such libraries (the failure lies
// elsewhere).
std::string WrongFormatAdvice(const std::string& path, const LibraryFormat& format);

}  // namespace host

#endif
