// A module library loaded as the modular host loads it: by path, through its
// two exports, with the descriptor read once.
#ifndef HOST_DRIVER_MODULE_LIBRARY_H
#define HOST_DRIVER_MODULE_LIBRARY_H

#include <memory>
#include <string>

#include "se_abi.h"

namespace host {

struct ModuleIdentity {
    std::string identifier;
    std::string name;
    std::string about_text;
    int32_t sdk_version = 0;
};

class ModuleLibrary {
public:
    // Loads the library at `path`. On failure returns null and says why in
    // `error` (missing file, not a library, an export missing, no module 0).
    static std::unique_ptr<ModuleLibrary> Load(const std::string& path, std::string* error);
    // A module compiled into the host itself, reached through the same two entries.
    static std::unique_ptr<ModuleLibrary> FromEntries(const std::string& name, GetModulePropertiesFunction properties,
                                                      MakeModuleFunction make);
    ~ModuleLibrary();

    const std::string& path() const { return m_path; }
    const ModuleIdentity& identity() const { return m_identity; }
    GetModulePropertiesFunction getModuleProperties() const { return m_get_properties; }
    MakeModuleFunction makeModule() const { return m_make_module; }
    // Address of any other exported symbol, or null.
    void* symbol(const char* name) const;

private:
    ModuleLibrary() = default;
    std::string m_path;
    void* m_handle = nullptr;
    GetModulePropertiesFunction m_get_properties = nullptr;
    MakeModuleFunction m_make_module = nullptr;
    ModuleIdentity m_identity;
};

// The folder holding the running program: module libraries are built beside it.
std::string ExecutableDirectory();
// Path of the deliverable `name` (panner, multi_osc, ...) in `directory`,
// with the platform's suffix.
std::string ModuleLibraryPath(const std::string& directory, const std::string& name);

}  // namespace host

#endif
