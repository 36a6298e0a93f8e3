/*
 * Prints, for each library path, the identity the loaded library reports, its about text line by
 * line and the pin table of one instance made from it. Describe runs DescribeLibrary on every path
 * in turn and ORs the 0 or 1 statuses. A library that fails to load or makes no module therefore
 * gives status 1 without stopping the others. The two name tables turn direction and datatype
 * codes into words, with "?" for any code they do not list.
 */
#include <cstdio>
#include <iostream>

#include "commands.h"
#include "instance.h"
#include "module_library.h"

namespace modhost {

namespace {
const char* DirectionName(int32_t direction) {
    switch (direction) {
        case DR_IN: return "in";
        case DR_OUT: return "out";
        case DR_SETTING: return "setting";
        default: return "?";
    }
}
const char* DatatypeName(int32_t datatype) {
    switch (datatype) {
        case DT_CHOICE: return "choice";
        case DT_BYTE: return "byte";
        case DT_FSAMPLE: return "samples";
        case DT_VALUE32: return "value32";
        case DT_ADDRESS: return "address";
        default: return "?";
    }
}

// Load errors and an invalid instance go to standard error with status 1. The identity and about
// text are printed before the instance is made, so a library that makes no module still shows
// them.
int DescribeLibrary(const std::string& path) {
    std::string error;
    auto library = host::ModuleLibrary::Load(path, &error);
    if (!library) {
        std::cerr << "modhost describe: " << error << "\n";
        return 1;
    }
    const host::ModuleIdentity& id = library->identity();
    std::cout << path << "\n  identifier: " << id.identifier << "\n  name:       " << id.name
              << "\n  sdk version: " << id.sdk_version << "\n  about:\n";
    // Each about line gets its own "    | " prefix. For "a\nb", find gives 1, "a" prints, then
    // find gives npos and substr takes "b". An empty text or a trailing newline prints one empty
    // line, since start equal to size still enters the loop.
    size_t start = 0;
    while (start <= id.about_text.size()) {
        size_t end = id.about_text.find('\n', start);
        std::cout << "    | " << id.about_text.substr(start, end - start) << "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    host::Instance instance(*library);
    if (!instance.valid()) {
        std::cerr << "modhost describe: " << path << ": makeModule made no module\n";
        return 1;
    }
    std::printf("  pins:\n  %3s  %-28s %-8s %-8s %-10s %-8s %s\n", "#", "name", "dir", "type", "default", "flags",
                "list / range");
    for (const host::PinInfo& pin : instance.pins()) {
        // The name is quoted, so leading or trailing blanks stay visible; flags print in
        // hexadecimal.
        std::printf("  %3d  %-28s %-8s %-8s %-10s 0x%-6x %s\n", pin.index, ("\"" + pin.name + "\"").c_str(),
                    DirectionName(pin.direction), DatatypeName(pin.datatype), pin.default_value.c_str(),
                    static_cast<unsigned>(pin.flags), pin.value_list.c_str());
    }
    std::cout << "\n";
    return 0;
}
}  // namespace

int Describe(const DescribeOptions& options) {
    int status = 0;
    // Status becomes 1 as soon as any library fails, and stays so.
    for (const std::string& path : options.paths) status |= DescribeLibrary(path);
    return status;
}

}  // namespace modhost
