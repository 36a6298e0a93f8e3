/*
 * Loads a module library through the platform loader, finds its getModuleProperties and makeModule
 * exports and reads descriptor 0 once into a ModuleIdentity, or wraps a module compiled into the
 * host behind the same two entries. OpenLibrary, FindSymbol and CloseLibrary put the Windows and
 * POSIX loaders behind one untyped handle. Load opens the library, then resolves the exports, then
 * reads the descriptor, and the destructor closes the handle. When the loader refuses a file, its
 * header is read so that the error can name the tool that loads it.
 */
#include "module_library.h"

#include "library_format.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace host {

namespace {

#ifdef _WIN32
void* OpenLibrary(const std::string& path, std::string* error) {
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        // ERROR_BAD_EXE_FORMAT says only that the file is not this build's kind: its header says which it is.
        const DWORD code = GetLastError();
        *error = WrongFormatAdvice(path, ReadLibraryFormat(path));
        // The error number was saved before the header read, whose file calls may change the
        // thread's last error; it is shown only when WrongFormatAdvice has nothing to say.
        if (error->empty()) *error = "cannot load '" + path + "' (error " + std::to_string(code) + ")";
    }
    return reinterpret_cast<void*>(handle);
}
void* FindSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* OpenLibrary(const std::string& path, std::string* error) {
    // A bare name would make the loader search the system's folders.
    const std::string resolved = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at
    // the first call; RTLD_LOCAL keeps the module's symbols from resolving those of libraries
    // loaded later.
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Copied at once: the loader's text lives only until the next loader
        // call, and reading the header below may make one.
        const char* loader_text = dlerror();
        const std::string why = loader_text ? loader_text : "unknown error";
        // The loader's "wrong ELF class" or "invalid ELF header" names no remedy: the header says which tool loads it.
        *error = WrongFormatAdvice(path, ReadLibraryFormat(resolved));
        if (error->empty()) *error = "cannot load '" + path + "': " + why;
    }
    return handle;
}
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
#endif

}  // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::Load(const std::string& path, std::string* error) {
    // A caller may pass no error string; messages then go to this local, so every later write has
    // a target.
    std::string ignored;
    if (error == nullptr) error = &ignored;
    std::unique_ptr<ModuleLibrary> library(new ModuleLibrary());
    library->m_path = path;
    library->m_handle = OpenLibrary(path, error);
    if (library->m_handle == nullptr) return nullptr;

    library->m_get_properties =
        reinterpret_cast<GetModulePropertiesFunction>(FindSymbol(library->m_handle, "getModuleProperties"));
    library->m_make_module = reinterpret_cast<MakeModuleFunction>(FindSymbol(library->m_handle, "makeModule"));
    // From here on an early return destroys `library`, whose destructor closes the handle already
    // opened.
    if (library->m_get_properties == nullptr || library->m_make_module == nullptr) {
        *error = "'" + path + "' is not a module library: it does not export " +
                 (library->m_get_properties == nullptr ? "getModuleProperties" : "makeModule");
        return nullptr;
    }

    SEModuleDescriptor descriptor;
    // Zeroed so that any field the module leaves unset reads as null or 0, which the check and
    // `text` below turn into a failure or an empty string.
    std::memset(&descriptor, 0, sizeof descriptor);
    if (library->m_get_properties(0, &descriptor) == 0 || descriptor.identifier == nullptr) {
        *error = "'" + path + "' describes no module at index 0";
        return nullptr;
    }
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    library->m_identity = {text(descriptor.identifier), text(descriptor.name), text(descriptor.about_text),
                           descriptor.sdk_version};
    return library;
}

std::unique_ptr<ModuleLibrary> ModuleLibrary::FromEntries(const std::string& name,
                                                          GetModulePropertiesFunction properties,
                                                          MakeModuleFunction make) {
    std::unique_ptr<ModuleLibrary> library(new ModuleLibrary());
    // No handle is set: the destructor closes nothing and symbol() returns null for a built-in
    // module.
    library->m_path = name;
    library->m_get_properties = properties;
    library->m_make_module = make;
    SEModuleDescriptor descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    properties(0, &descriptor);
    library->m_identity = {descriptor.identifier, descriptor.name, descriptor.about_text, descriptor.sdk_version};
    return library;
}

ModuleLibrary::~ModuleLibrary() {
    if (m_handle != nullptr) CloseLibrary(m_handle);
}

void* ModuleLibrary::symbol(const char* name) const { return m_handle ? FindSymbol(m_handle, name) : nullptr; }

std::string ExecutableDirectory() {
#ifdef _WIN32
    char buffer[MAX_PATH];
    // A null module gives the running program's own path; the text up to the last backslash or
    // slash is its folder.
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    return path.substr(0, path.find_last_of("\\/"));
#else
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length;
    // "/opt/host/modhost" gives "/opt/host", and a failed read gives ".".
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.find_last_of('/'));
#endif
}

std::string ModuleLibraryPath(const std::string& directory, const std::string& name) {
#ifdef _WIN32
    // E.g. "C:\host" and "panner" give "C:\host\panner.dll"; on Linux, "/opt/host" and "panner"
    // give "/opt/host/panner.so".
    return directory + "\\" + name + ".dll";
#else
    return directory + "/" + name + ".so";
#endif
}

}  // namespace host
