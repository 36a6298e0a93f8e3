/*
 * Reads a library file's first bytes to learn its platform, word size and processor, then turns a
 * format the running tool cannot load into a line of advice. ReadLibraryFormat knows ELF by its
 * magic bytes and PE through the pointer in the DOS header. WrongFormatAdvice compares the result
 * with this build's platform and pointer width, and returns an empty string when it has nothing to
 * say.
 */
#include "library_format.h"

#include <cstdio>

namespace host {

namespace {

// The machine numbers that count as x86 in ELF and in PE headers.
constexpr uint16_t kElfX86 = 3, kElfX86_64 = 62;
constexpr uint16_t kPeI386 = 0x14c, kPeAmd64 = 0x8664;

// Takes the bytes least significant first by walking from the last byte down: {0x4c, 0x01} gives
// 0x014c.
uint32_t LittleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

#ifdef _WIN32
constexpr LibraryFormat::Platform kThisPlatform = LibraryFormat::kWindows;
constexpr const char* kThisTool = "modhost.exe";
#else
constexpr LibraryFormat::Platform kThisPlatform = LibraryFormat::kLinux;
constexpr const char* kThisTool = "modhost";
#endif
// The running build's pointer width: 64 on a 64-bit build.
constexpr int kThisBits = static_cast<int>(sizeof(void*) * 8);

}  // namespace

LibraryFormat ReadLibraryFormat(const std::string& path) {
    LibraryFormat format;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened leaves the format as it was default-constructed.
    if (file == nullptr) return format;
    unsigned char header[64] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    // Twenty bytes are enough to reach the 2-byte machine field at offset 18; byte 4, the ELF
    // class, gives 32 for 1 and 64 for 2, and any other value leaves bits at 0.
    if (got >= 20 && header[0] == 0x7f && header[1] == 'E' && header[2] == 'L' && header[3] == 'F') {
        format.platform = LibraryFormat::kLinux;
        format.bits = header[4] == 1 ? 32 : header[4] == 2 ? 64 : 0;
        format.machine = static_cast<uint16_t>(LittleEndian(header + 18, 2));
        format.x86_family = format.machine == kElfX86 || format.machine == kElfX86_64;
    } else if (got >= 64 && header[0] == 'M' && header[1] == 'Z') {
        format.platform = LibraryFormat::kWindows;
        // The PE header lies where the DOS header's last field points.
        unsigned char pe[6] = {};
        // The PE header's offset is a 4-byte value at 0x3c. A failed seek or read, or a missing
        // "PE\0\0" signature, leaves the platform Windows but the machine and bits unset.
        if (std::fseek(file, static_cast<long>(LittleEndian(header + 0x3c, 4)), SEEK_SET) == 0 &&
            std::fread(pe, 1, sizeof pe, file) == sizeof pe && pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0) {
            format.machine = static_cast<uint16_t>(LittleEndian(pe + 4, 2));
            format.bits = format.machine == kPeI386 ? 32 : format.machine == kPeAmd64 ? 64 : 0;
            format.x86_family = format.machine == kPeI386 || format.machine == kPeAmd64;
        }
    }
    std::fclose(file);
    return format;
}

std::string WrongFormatAdvice(const std::string& path, const LibraryFormat& format) {
    const std::string quoted = "'" + path + "'";
    if (format.platform == LibraryFormat::kUnknown) return "";
    // This test applies only when the word size is known, so a PE file for another processor,
    // whose bits stay 0, goes on to the Windows branch.
    if (format.bits != 0 && !format.x86_family)
        return quoted + " is a library for another processor (machine " + std::to_string(format.machine) +
               "): modhost and the modular host run on x86";
    if (format.platform == LibraryFormat::kWindows) {
        if (format.bits == 64)
            return quoted + " is a 64-bit Windows DLL, which no modhost loads: the modular host loads 32-bit DLLs, "
                            "so build the module with the win32 preset";
        // On a Windows build, any DLL that is not 64-bit gets no advice.
        if (kThisPlatform == LibraryFormat::kWindows) return "";
        return quoted + " is a Windows DLL, which this Linux build cannot load: use modhost.exe "
                        "(the SDK's bin/modhost.exe, or the win32 build's) under Wine, e.g. wine modhost.exe validate " +
               path;
    }
    // No modhost is built for 32-bit Linux: the x86 build's own test programs load its libraries.
    const std::string no_32_bit_modhost = " (no modhost is built for 32-bit Linux: the x86 build's own tests load "
                                          "its libraries)";
    // A Windows build handed a Linux library: a 32-bit one is sent to the win32 DLL, and any other
    // width to the Linux tool.
    if (kThisPlatform == LibraryFormat::kWindows) {
        const std::string what = quoted + " is a " + (format.bits ? std::to_string(format.bits) + "-bit " : "") +
                                 "Linux library, which modhost.exe cannot load: ";
        if (format.bits == 32)
            return what + "give it the win32 build's DLL, the one the modular host loads" + no_32_bit_modhost;
        return what + "use the Linux modhost (the SDK's bin/modhost, or the native build's), or give modhost.exe "
                      "the win32 build's DLL";
    }
    // On Linux, an unknown width or one equal to this build's gets no advice; for example, bits 64
    // on a 64-bit build returns "".
    if (format.bits == 0 || format.bits == kThisBits) return "";
    if (format.bits == 32)
        return quoted + " is a 32-bit Linux library, which this 64-bit " + kThisTool +
               " cannot load: give it the native build's library, or the win32 build's DLL to modhost.exe under "
               "Wine" + no_32_bit_modhost;
    // The only case left is a 64-bit library under a 32-bit Linux build.
    return quoted + " is a 64-bit Linux library, which this 32-bit " + kThisTool +
           " cannot load: use the 64-bit modhost (the SDK's bin/modhost, or the native build's), or build the module "
           "with the x86 preset for this one";
}

}  // namespace host
