// What a module library adds to the framework: its descriptor texts and the
// two factories. The framework's exports (se_library.cpp) do the rest.
#ifndef SE_SDK2_SE_LIBRARY_H
#define SE_SDK2_SE_LIBRARY_H

#include <new>

#include "SEGUI_base.h"
#include "SEModule_base.h"

// Exported by name through the library's export list (a .def file on Windows).
#ifdef _WIN32
#define SE_EXPORT extern "C"
#else
#define SE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct SEModuleTexts {
    const char* identifier;
    const char* name;
    const char* about_text;  // lines separated by a single line feed
};

// Defined once by each module library.
extern const SEModuleTexts kModuleTexts;
SEModule_base* MakeAudioModule(HostCallback callback, intptr_t host_value) noexcept;
SEGUI_base* MakeGuiModule(HostCallback callback, intptr_t host_value) noexcept;

// Creates an object without letting anything thrown reach the host: a null
// result tells the host that no object was made.
// A build without exceptions (the lean release) has nothing to catch.
template <class T>
T* MakeWithoutThrowing(HostCallback callback, intptr_t host_value) noexcept {
#if defined(__cpp_exceptions)
    try {
        return new (std::nothrow) T(callback, host_value);
    } catch (...) {
        return nullptr;
    }
#else
    return new (std::nothrow) T(callback, host_value);
#endif
}

// The GUI side of every module of this system: nothing to draw, no state.
class GuiModule : public SEGUI_base {
public:
    using SEGUI_base::SEGUI_base;
    ~GuiModule() override {}
};

// Defines the library's factories for its audio-side class `ModuleClass`.
#define SE_MODULE_LIBRARY(ModuleClass)                                                     \
    SEModule_base* MakeAudioModule(HostCallback callback, intptr_t host_value) noexcept { \
        return MakeWithoutThrowing<ModuleClass>(callback, host_value);                    \
    }                                                                                      \
    SEGUI_base* MakeGuiModule(HostCallback callback, intptr_t host_value) noexcept {      \
        return MakeWithoutThrowing<GuiModule>(callback, host_value);                      \
    }

#endif
