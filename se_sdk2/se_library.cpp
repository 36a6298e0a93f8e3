// The library's two exports, shared by every module library.
#include "se_library.h"

SE_EXPORT int32_t SE_CALL getModuleProperties(int32_t index, SEModuleDescriptor* descriptor) {
    if (static_cast<uint32_t>(index) != 0) return 0;
    // Only these four words are the module's; the rest belong to the host.
    descriptor->identifier = kModuleTexts.identifier;
    descriptor->name = kModuleTexts.name;
    descriptor->about_text = kModuleTexts.about_text;
    descriptor->sdk_version = kSdkVersion;
    return 1;
}

SE_EXPORT void* SE_CALL makeModule(int32_t index, int32_t kind, HostCallback callback, intptr_t host_value) {
    if (static_cast<uint32_t>(index) != 0) return nullptr;
    switch (kind) {
        case MODULE_KIND_AUDIO:
            if (SEModule_base* module = MakeAudioModule(callback, host_value)) return module->Record();
            return nullptr;
        case MODULE_KIND_GUI:
            if (SEGUI_base* gui = MakeGuiModule(callback, host_value)) return gui->Record();
            return nullptr;
        default:
            return nullptr;
    }
}

#ifdef _WIN32
#include <windows.h>

namespace {
HINSTANCE s_library_instance = nullptr;  // kept for the library; nothing reads it
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    s_library_instance = instance;
    return TRUE;
}
#endif
