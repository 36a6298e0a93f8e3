// The Windows side of the audio-path counter. Each module library carries
// its own C++ runtime and imports only system libraries: its import address
// table is rewritten so that the functions a module must not call while it
// processes pass through counting stand-ins, which hand on to the imported
// originals. The host's own calls never pass through them.
//
// MinGW's static winpthread locks an uncontended mutex with an atomic
// exchange alone: there is no import to see until it waits, and then it
// waits in WaitForSingleObject, which is counted.
#if defined(_WIN32)

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio_path_counter.h"

using validation::CountPathCall;
using validation::PathCall;

namespace {

// One import that has a stand-in: its name, its kind, the original the
// module imported (the first library's; a later library whose import of the
// name is another function keeps it) and the stand-in.
struct StandIn {
    // The name is compared with strcmp against the name in each by-name import entry.
    const char* name;
    PathCall kind;
    // Null until StandInFor first sees an import of the name; once set it is never replaced.
    void* original;
    // The address of Counting_<name>, also compared with slot values to tell slots that already
    // point here.
    void* replacement;
};

// The stand-ins by name; each reads its original from here.
StandIn* Find(const char* name);

// Looks the name up on every call and casts the recorded original to the caller's type, which must
// match the import's real signature and calling convention; the name must be one in g_stand_ins,
// since Find's result is dereferenced.
template <class Function>
Function Original(const char* name) {
    return reinterpret_cast<Function>(Find(name)->original);
}

// A stand-in that counts and hands its arguments on as they came.
#define SE_STAND_IN(kind, convention, return_type, name, parameters, arguments)            \
    return_type convention Counting_##name parameters {                                    \
        CountPathCall(kind, #name);                                                        \
        return Original<return_type(convention*) parameters>(#name) arguments;             \
    }
// A variadic one hands on to the va_list form the same runtime exports.
#define SE_STAND_IN_VA(kind, return_type, name, parameters, last, vname, vparameters, arguments) \
    return_type __cdecl Counting_##name parameters {                                          \
        CountPathCall(kind, #name);                                                           \
        va_list list;                                                                         \
        va_start(list, last);                                                                 \
        const return_type result = VaForm<return_type(__cdecl*) vparameters>(#name, #vname) arguments; \
        va_end(list);                                                                         \
        return result;                                                                        \
    }

// The va_list form `vname` from the library that exports `name`'s original.
template <class Function>
Function VaForm(const char* name, const char* vname) {
    // Found afresh on each call, not cached.
    HMODULE runtime = nullptr;
    // The module is found from the address of the recorded original, without adding a reference to
    // it; e.g. a printf original in msvcrt gives msvcrt, so vprintf comes from the same runtime
    // that printf would have used.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(Find(name)->original), &runtime);
    // GetProcAddress returns FARPROC, so the cast to the typed pointer goes through void*.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(runtime, vname)));
}

// ---- The heap
SE_STAND_IN(PathCall::kAllocation, __cdecl, void*, malloc, (size_t size), (size))
SE_STAND_IN(PathCall::kAllocation, __cdecl, void*, calloc, (size_t count, size_t size), (count, size))
SE_STAND_IN(PathCall::kAllocation, __cdecl, void*, _aligned_malloc, (size_t size, size_t alignment), (size, alignment))
SE_STAND_IN(PathCall::kAllocation, WINAPI, LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T size),
            (heap, flags, size))
void* __cdecl Counting_realloc(void* pointer, size_t size) {
    // Counted as an allocation every time, as realloc(nullptr, 64) acts like malloc.
    CountPathCall(PathCall::kAllocation, "realloc");
    // A non-null pointer may be freed or moved, so it also counts a release: realloc(p, 64) counts
    // one allocation and one release.
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "realloc");
    return Original<void*(__cdecl*)(void*, size_t)>("realloc")(pointer, size);
}
// Counts the same way as realloc: one allocation, plus a release when the pointer is non-null.
void* __cdecl Counting__aligned_realloc(void* pointer, size_t size, size_t alignment) {
    CountPathCall(PathCall::kAllocation, "_aligned_realloc");
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "_aligned_realloc");
    return Original<void*(__cdecl*)(void*, size_t, size_t)>("_aligned_realloc")(pointer, size, alignment);
}
LPVOID WINAPI Counting_HeapReAlloc(HANDLE heap, DWORD flags, LPVOID pointer, SIZE_T size) {
    // Counts an allocation and a release on every call, whatever the pointer.
    CountPathCall(PathCall::kAllocation, "HeapReAlloc");
    CountPathCall(PathCall::kRelease, "HeapReAlloc");
    return Original<LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T)>("HeapReAlloc")(heap, flags, pointer, size);
}
void __cdecl Counting_free(void* pointer) {
    // free(nullptr) releases nothing and is not counted, though it is still handed on.
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "free");
    Original<void(__cdecl*)(void*)>("free")(pointer);
}
void __cdecl Counting__aligned_free(void* pointer) {
    // A null pointer is not counted as a release, but the call is still handed on.
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "_aligned_free");
    Original<void(__cdecl*)(void*)>("_aligned_free")(pointer);
}
BOOL WINAPI Counting_HeapFree(HANDLE heap, DWORD flags, LPVOID pointer) {
    // A null pointer is not counted; the original still runs and its result comes back.
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "HeapFree");
    return Original<BOOL(WINAPI*)(HANDLE, DWORD, LPVOID)>("HeapFree")(heap, flags, pointer);
}

// ---- Locks and waits
SE_STAND_IN(PathCall::kLock, WINAPI, void, EnterCriticalSection, (LPCRITICAL_SECTION section), (section))
SE_STAND_IN(PathCall::kLock, WINAPI, void, AcquireSRWLockExclusive, (PSRWLOCK lock), (lock))
SE_STAND_IN(PathCall::kLock, WINAPI, void, AcquireSRWLockShared, (PSRWLOCK lock), (lock))
SE_STAND_IN(PathCall::kLock, WINAPI, BOOL, SleepConditionVariableCS,
            (PCONDITION_VARIABLE condition, PCRITICAL_SECTION section, DWORD milliseconds),
            (condition, section, milliseconds))
SE_STAND_IN(PathCall::kLock, WINAPI, BOOL, SleepConditionVariableSRW,
            (PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags),
            (condition, lock, milliseconds, flags))
SE_STAND_IN(PathCall::kLock, WINAPI, DWORD, WaitForSingleObject, (HANDLE handle, DWORD milliseconds),
            (handle, milliseconds))
SE_STAND_IN(PathCall::kLock, WINAPI, DWORD, WaitForSingleObjectEx, (HANDLE handle, DWORD milliseconds, BOOL alertable),
            (handle, milliseconds, alertable))
SE_STAND_IN(PathCall::kLock, WINAPI, DWORD, WaitForMultipleObjects,
            (DWORD count, const HANDLE* handles, BOOL all, DWORD milliseconds), (count, handles, all, milliseconds))
SE_STAND_IN(PathCall::kLock, WINAPI, DWORD, WaitForMultipleObjectsEx,
            (DWORD count, const HANDLE* handles, BOOL all, DWORD milliseconds, BOOL alertable),
            (count, handles, all, milliseconds, alertable))
SE_STAND_IN(PathCall::kLock, WINAPI, DWORD, SignalObjectAndWait,
            (HANDLE signal, HANDLE wait, DWORD milliseconds, BOOL alertable), (signal, wait, milliseconds, alertable))

// ---- Sleeps and yields
SE_STAND_IN(PathCall::kSleep, WINAPI, void, Sleep, (DWORD milliseconds), (milliseconds))
SE_STAND_IN(PathCall::kSleep, WINAPI, DWORD, SleepEx, (DWORD milliseconds, BOOL alertable), (milliseconds, alertable))
SE_STAND_IN(PathCall::kSleep, WINAPI, BOOL, SwitchToThread, (), ())

// ---- File and console I/O: the system's
SE_STAND_IN(PathCall::kFile, WINAPI, HANDLE, CreateFileA,
            (LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
             HANDLE model),
            (path, access, share, security, disposition, flags, model))
SE_STAND_IN(PathCall::kFile, WINAPI, HANDLE, CreateFileW,
            (LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
             HANDLE model),
            (path, access, share, security, disposition, flags, model))
SE_STAND_IN(PathCall::kFile, WINAPI, BOOL, WriteFile,
            (HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped),
            (file, data, size, written, overlapped))
SE_STAND_IN(PathCall::kFile, WINAPI, BOOL, ReadFile,
            (HANDLE file, LPVOID data, DWORD size, LPDWORD read, LPOVERLAPPED overlapped),
            (file, data, size, read, overlapped))
SE_STAND_IN(PathCall::kFile, WINAPI, BOOL, FlushFileBuffers, (HANDLE file), (file))
SE_STAND_IN(PathCall::kFile, WINAPI, BOOL, WriteConsoleA,
            (HANDLE console, const VOID* text, DWORD length, LPDWORD written, LPVOID reserved),
            (console, text, length, written, reserved))
SE_STAND_IN(PathCall::kFile, WINAPI, BOOL, WriteConsoleW,
            (HANDLE console, const VOID* text, DWORD length, LPDWORD written, LPVOID reserved),
            (console, text, length, written, reserved))

// ---- File and console I/O: the C runtime's (msvcrt or the universal one)
SE_STAND_IN(PathCall::kFile, __cdecl, FILE*, fopen, (const char* path, const char* mode), (path, mode))
SE_STAND_IN(PathCall::kFile, __cdecl, FILE*, _wfopen, (const wchar_t* path, const wchar_t* mode), (path, mode))
SE_STAND_IN(PathCall::kFile, __cdecl, errno_t, fopen_s, (FILE * *stream, const char* path, const char* mode),
            (stream, path, mode))
SE_STAND_IN(PathCall::kFile, __cdecl, int, fclose, (FILE * stream), (stream))
SE_STAND_IN(PathCall::kFile, __cdecl, int, fflush, (FILE * stream), (stream))
SE_STAND_IN(PathCall::kFile, __cdecl, size_t, fwrite, (const void* data, size_t size, size_t count, FILE* stream),
            (data, size, count, stream))
SE_STAND_IN(PathCall::kFile, __cdecl, size_t, fread, (void* data, size_t size, size_t count, FILE* stream),
            (data, size, count, stream))
int __cdecl Counting_fputs(const char* text, FILE* stream) {
    // A write to stderr whose text validation::IsContractReport accepts is not counted; every
    // other fputs is, and the original runs in both cases.
    if (stream != stderr || !validation::IsContractReport(text)) CountPathCall(PathCall::kFile, "fputs");
    return Original<int(__cdecl*)(const char*, FILE*)>("fputs")(text, stream);
}
SE_STAND_IN(PathCall::kFile, __cdecl, int, puts, (const char* text), (text))
SE_STAND_IN(PathCall::kFile, __cdecl, int, fputc, (int character, FILE* stream), (character, stream))
SE_STAND_IN(PathCall::kFile, __cdecl, int, putc, (int character, FILE* stream), (character, stream))
SE_STAND_IN(PathCall::kFile, __cdecl, int, putchar, (int character), (character))
SE_STAND_IN(PathCall::kFile, __cdecl, char*, fgets, (char* line, int size, FILE* stream), (line, size, stream))
SE_STAND_IN(PathCall::kFile, __cdecl, int, _write, (int descriptor, const void* data, unsigned size),
            (descriptor, data, size))
SE_STAND_IN(PathCall::kFile, __cdecl, int, _read, (int descriptor, void* data, unsigned size), (descriptor, data, size))
SE_STAND_IN(PathCall::kFile, __cdecl, int, vprintf, (const char* format, va_list list), (format, list))
SE_STAND_IN(PathCall::kFile, __cdecl, int, vfprintf, (FILE * stream, const char* format, va_list list),
            (stream, format, list))
SE_STAND_IN(PathCall::kFile, __cdecl, int, __stdio_common_vfprintf,
            (unsigned __int64 options, FILE* stream, const char* format, _locale_t locale, va_list list),
            (options, stream, format, locale, list))
SE_STAND_IN_VA(PathCall::kFile, int, printf, (const char* format, ...), format, vprintf, (const char*, va_list),
               (format, list))
SE_STAND_IN_VA(PathCall::kFile, int, fprintf, (FILE * stream, const char* format, ...), format, vfprintf,
               (FILE*, const char*, va_list), (stream, format, list))

#define SE_ENTRY(kind, name) {#name, kind, nullptr, reinterpret_cast<void*>(&Counting_##name)}
StandIn g_stand_ins[] = {
    SE_ENTRY(PathCall::kAllocation, malloc),
    SE_ENTRY(PathCall::kAllocation, calloc),
    SE_ENTRY(PathCall::kAllocation, realloc),
    SE_ENTRY(PathCall::kRelease, free),
    SE_ENTRY(PathCall::kAllocation, _aligned_malloc),
    SE_ENTRY(PathCall::kAllocation, _aligned_realloc),
    SE_ENTRY(PathCall::kRelease, _aligned_free),
    SE_ENTRY(PathCall::kAllocation, HeapAlloc),
    SE_ENTRY(PathCall::kAllocation, HeapReAlloc),
    SE_ENTRY(PathCall::kRelease, HeapFree),
    SE_ENTRY(PathCall::kLock, EnterCriticalSection),
    SE_ENTRY(PathCall::kLock, AcquireSRWLockExclusive),
    SE_ENTRY(PathCall::kLock, AcquireSRWLockShared),
    SE_ENTRY(PathCall::kLock, SleepConditionVariableCS),
    SE_ENTRY(PathCall::kLock, SleepConditionVariableSRW),
    SE_ENTRY(PathCall::kLock, WaitForSingleObject),
    SE_ENTRY(PathCall::kLock, WaitForSingleObjectEx),
    SE_ENTRY(PathCall::kLock, WaitForMultipleObjects),
    SE_ENTRY(PathCall::kLock, WaitForMultipleObjectsEx),
    SE_ENTRY(PathCall::kLock, SignalObjectAndWait),
    SE_ENTRY(PathCall::kSleep, Sleep),
    SE_ENTRY(PathCall::kSleep, SleepEx),
    SE_ENTRY(PathCall::kSleep, SwitchToThread),
    SE_ENTRY(PathCall::kFile, CreateFileA),
    SE_ENTRY(PathCall::kFile, CreateFileW),
    SE_ENTRY(PathCall::kFile, WriteFile),
    SE_ENTRY(PathCall::kFile, ReadFile),
    SE_ENTRY(PathCall::kFile, FlushFileBuffers),
    SE_ENTRY(PathCall::kFile, WriteConsoleA),
    SE_ENTRY(PathCall::kFile, WriteConsoleW),
    SE_ENTRY(PathCall::kFile, fopen),
    SE_ENTRY(PathCall::kFile, _wfopen),
    SE_ENTRY(PathCall::kFile, fopen_s),
    SE_ENTRY(PathCall::kFile, fclose),
    SE_ENTRY(PathCall::kFile, fflush),
    SE_ENTRY(PathCall::kFile, fwrite),
    SE_ENTRY(PathCall::kFile, fread),
    SE_ENTRY(PathCall::kFile, fputs),
    SE_ENTRY(PathCall::kFile, puts),
    SE_ENTRY(PathCall::kFile, fputc),
    SE_ENTRY(PathCall::kFile, putc),
    SE_ENTRY(PathCall::kFile, putchar),
    SE_ENTRY(PathCall::kFile, fgets),
    SE_ENTRY(PathCall::kFile, _write),
    SE_ENTRY(PathCall::kFile, _read),
    SE_ENTRY(PathCall::kFile, vprintf),
    SE_ENTRY(PathCall::kFile, vfprintf),
    SE_ENTRY(PathCall::kFile, __stdio_common_vfprintf),
    SE_ENTRY(PathCall::kFile, printf),
    SE_ENTRY(PathCall::kFile, fprintf),
};
#undef SE_ENTRY

StandIn* Find(const char* name) {
    for (StandIn& stand_in : g_stand_ins)
        if (std::strcmp(stand_in.name, name) == 0) return &stand_in;
    return nullptr;
}

// The stand-in for an import, remembering the original; null for imports
// that have none, or whose original differs from the one an earlier library
// imported under the same name.
void* StandInFor(const char* name, void* imported) {
    StandIn* stand_in = Find(name);
    if (stand_in == nullptr || imported == stand_in->replacement) return nullptr;  // none, or already redirected
    // The first library seen fixes the original for the whole process.
    if (stand_in->original == nullptr) stand_in->original = imported;
    if (stand_in->original != imported) return nullptr;
    return stand_in->replacement;
}

// Rewrites the import address table of `module` so that the functions with
// a stand-in pass through the counters.
bool RedirectImports(HMODULE module) {
    // A module handle is the image's base address, so every relative address in the headers is
    // added to it.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    // Without the MZ signature nothing is touched and the redirect is reported as failed.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    // e_lfanew is the offset of the NT headers; IMAGE_NT_HEADERS has the width of this build, as
    // the module is loaded into the same process.
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A module with no import directory has nothing to redirect, which counts as success.
    if (directory.VirtualAddress == 0) return true;
    auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    // The descriptor array ends with an entry whose Name is zero.
    for (; import->Name != 0; ++import) {
        // OriginalFirstThunk lists the names unchanged by the loader; when it is zero, FirstThunk
        // is read for the names instead.
        const DWORD names_offset = import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + names_offset);
        // The table the loader filled with resolved addresses, walked in step with the names,
        // entry for entry.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Imports by ordinal carry no name to match and are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            // AddressOfData is the relative address of the hint-and-name entry.
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            // The slot's current value is the address the loader resolved for this import.
            void* stand_in = StandInFor(reinterpret_cast<const char*>(by_name->Name),
                                        reinterpret_cast<void*>(slots->u1.Function));
            if (stand_in == nullptr) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
                return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(stand_in);
            // Puts back the protection the slot had before.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
    return true;
}

}  // namespace

namespace validation {
// The address getModuleProperties() returns is taken as one inside the library's image, and that
// image is the one whose imports get rewritten.
Countable EnableAudioPathCounting(const host::ModuleLibrary& library) {
    HMODULE module = nullptr;
    const auto address = reinterpret_cast<LPCSTR>(library.getModuleProperties());
    // The module is found without adding a reference, so this lookup leaves the library's
    // unloading as it was.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            address, &module))
        return {};
    const bool redirected = RedirectImports(module);
    // Both members of Countable take the outcome of the redirect.
    return {redirected, redirected};
}
}  // namespace validation

#endif
