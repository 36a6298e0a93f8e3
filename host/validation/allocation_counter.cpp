/*
 * Counts heap allocations and releases made while at least one HeapTrafficWindow is open, by one
 * of several build-dependent methods: sanitizer allocator hooks, definitions of the allocation
 * functions in the host process that hand on to glibc's internal ones, or rewriting the module
 * library's import address table on Windows. Every method funnels into CountAllocation and
 * CountRelease, which bump process-wide atomic totals only while the open-window count is above
 * zero. A window snapshots the totals when built and reports the difference.
 * EnableAllocationCounting sets up the method for a library and returns false where the build has
 * none.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator serves
// every allocation: it is counted through the sanitizer's hooks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SE_VALIDATION_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SE_VALIDATION_SANITIZER_HEAP 1
#endif
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace validation {

namespace {
// Atomic counters, since the counting functions run on whatever thread
// allocates; they must not allocate themselves. A window counts every
// thread's traffic: checks that run instances on several threads count none.
std::atomic<int> g_open_windows{0};
// Totals only ever grow; each window subtracts its own snapshot, so nested windows each see their
// own span. Example: outer opens at 5, inner at 7, totals reach 9: outer reports 4, inner 2.
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_releases{0};

inline void CountAllocation() {
    // Relaxed order suffices because only the counts matter, not their order against other memory;
    // with no window open nothing is added at all.
    if (g_open_windows.load(std::memory_order_relaxed) > 0) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void CountRelease() {
    if (g_open_windows.load(std::memory_order_relaxed) > 0) g_releases.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// The snapshot is taken before the window counts as open, so traffic from before it can never show
// up in its difference.
HeapTrafficWindow::HeapTrafficWindow() {
    m_start.allocations = g_allocations.load();
    m_start.releases = g_releases.load();
    g_open_windows.fetch_add(1);
}

// Counting stops only when the last open window closes, since the counter is shared by all
// windows.
HeapTrafficWindow::~HeapTrafficWindow() { g_open_windows.fetch_sub(1); }

// Reports a difference against the snapshot, so it can be read any number of times while the
// window is open.
HeapTraffic HeapTrafficWindow::traffic() const {
    HeapTraffic now;
    now.allocations = g_allocations.load() - m_start.allocations;
    now.releases = g_releases.load() - m_start.releases;
    return now;
}

}  // namespace validation

// ---------------------------------------------------------------------------
#if defined(SE_VALIDATION_SANITIZER_HEAP)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                        void (*free_hook)(const volatile void*));

namespace validation {
namespace {
void MallocHook(const volatile void*, size_t) { CountAllocation(); }
// Releasing null is not counted, matching the free definition on the glibc path.
void FreeHook(const volatile void* pointer) {
    if (pointer != nullptr) CountRelease();
}
}  // namespace

bool EnableAllocationCounting(const host::ModuleLibrary&) {
    // The static installs the hooks on the first call only, and later calls return the same
    // result; the hooks cover the whole process, so the library argument is unused.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook) != 0;
    return installed;
}
}  // namespace validation

// ---------------------------------------------------------------------------
#elif defined(__linux__) && defined(__GLIBC__)

// The host process provides the allocation functions; every shared library,
// module libraries included, binds to these and they hand on to the C
// library's own allocator.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

// These definitions take the place of the C library's allocation functions; they hand on to the
// __libc_ entry points directly, so no lookup is needed and they never call themselves.
void* malloc(size_t size) {
    validation::CountAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    validation::CountAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    validation::CountAllocation();
    // realloc of a non-null pointer counts as one allocation plus one release; realloc of null
    // counts only the allocation, as malloc would.
    if (pointer != nullptr) validation::CountRelease();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    validation::CountAllocation();
    return __libc_memalign(alignment, size);
}
// aligned_alloc is served by memalign, and it is counted under the same rule.
void* aligned_alloc(size_t alignment, size_t size) {
    validation::CountAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    validation::CountAllocation();
    void* pointer = __libc_memalign(alignment, size);
    // Returns ENOMEM without touching *result; the attempt has already been counted, even when it
    // fails.
    if (pointer == nullptr) return ENOMEM;
    *result = pointer;
    return 0;
}
void free(void* pointer) {
    if (pointer != nullptr) validation::CountRelease();
    __libc_free(pointer);
}
}

namespace validation {
// Always true, because the definitions above are linked into the host itself.
bool EnableAllocationCounting(const host::ModuleLibrary&) { return true; }
}  // namespace validation

// ---------------------------------------------------------------------------
#elif defined(_WIN32)

namespace validation {
namespace {
// The C runtime's heap functions as the module library imported them.
struct Originals {
    // Each entry stays null until Redirect records the first import of that name.
    void*(__cdecl* malloc)(size_t) = nullptr;
    void*(__cdecl* calloc)(size_t, size_t) = nullptr;
    void*(__cdecl* realloc)(void*, size_t) = nullptr;
    void(__cdecl* free)(void*) = nullptr;
    void*(__cdecl* aligned_malloc)(size_t, size_t) = nullptr;
    void*(__cdecl* aligned_realloc)(void*, size_t, size_t) = nullptr;
    void(__cdecl* aligned_free)(void*) = nullptr;
    LPVOID(WINAPI* heap_alloc)(HANDLE, DWORD, SIZE_T) = nullptr;
    LPVOID(WINAPI* heap_realloc)(HANDLE, DWORD, LPVOID, SIZE_T) = nullptr;
    BOOL(WINAPI* heap_free)(HANDLE, DWORD, LPVOID) = nullptr;
} g_original;

void* __cdecl CountingMalloc(size_t size) {
    CountAllocation();
    return g_original.malloc(size);
}
void* __cdecl CountingCalloc(size_t count, size_t size) {
    CountAllocation();
    return g_original.calloc(count, size);
}
void* __cdecl CountingRealloc(void* pointer, size_t size) {
    CountAllocation();
    if (pointer != nullptr) CountRelease();
    return g_original.realloc(pointer, size);
}
void __cdecl CountingFree(void* pointer) {
    if (pointer != nullptr) CountRelease();
    g_original.free(pointer);
}
void* __cdecl CountingAlignedMalloc(size_t size, size_t alignment) {
    CountAllocation();
    return g_original.aligned_malloc(size, alignment);
}
void* __cdecl CountingAlignedRealloc(void* pointer, size_t size, size_t alignment) {
    CountAllocation();
    if (pointer != nullptr) CountRelease();
    return g_original.aligned_realloc(pointer, size, alignment);
}
void __cdecl CountingAlignedFree(void* pointer) {
    if (pointer != nullptr) CountRelease();
    g_original.aligned_free(pointer);
}
LPVOID WINAPI CountingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
    CountAllocation();
    return g_original.heap_alloc(heap, flags, size);
}
LPVOID WINAPI CountingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID pointer, SIZE_T size) {
    CountAllocation();
    CountRelease();
    return g_original.heap_realloc(heap, flags, pointer, size);
}
BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID pointer) {
    if (pointer != nullptr) CountRelease();
    return g_original.heap_free(heap, flags, pointer);
}

// Remembers the imported function and gives its counting stand-in; null for
// imports that are no heap function, or whose original differs from the one
// an earlier library imported under the same name.
template <class Function>
void* Redirect(Function& original, void* imported, Function replacement) {
    if (imported == reinterpret_cast<void*>(replacement)) return nullptr;  // already redirected
    if (original == nullptr) original = reinterpret_cast<Function>(imported);
    // A later library whose import has a different address stays unredirected, because a single
    // original slot can hand on to only one function.
    if (reinterpret_cast<void*>(original) != imported) return nullptr;
    return reinterpret_cast<void*>(replacement);
}

void* StandIn(const char* name, void* imported) {
    if (std::strcmp(name, "malloc") == 0) return Redirect(g_original.malloc, imported, &CountingMalloc);
    if (std::strcmp(name, "calloc") == 0) return Redirect(g_original.calloc, imported, &CountingCalloc);
    if (std::strcmp(name, "realloc") == 0) return Redirect(g_original.realloc, imported, &CountingRealloc);
    if (std::strcmp(name, "free") == 0) return Redirect(g_original.free, imported, &CountingFree);
    if (std::strcmp(name, "_aligned_malloc") == 0)
        return Redirect(g_original.aligned_malloc, imported, &CountingAlignedMalloc);
    if (std::strcmp(name, "_aligned_realloc") == 0)
        return Redirect(g_original.aligned_realloc, imported, &CountingAlignedRealloc);
    if (std::strcmp(name, "_aligned_free") == 0)
        return Redirect(g_original.aligned_free, imported, &CountingAlignedFree);
    if (std::strcmp(name, "HeapAlloc") == 0) return Redirect(g_original.heap_alloc, imported, &CountingHeapAlloc);
    if (std::strcmp(name, "HeapReAlloc") == 0)
        return Redirect(g_original.heap_realloc, imported, &CountingHeapReAlloc);
    if (std::strcmp(name, "HeapFree") == 0) return Redirect(g_original.heap_free, imported, &CountingHeapFree);
    return nullptr;
}

// Rewrites the import address table of `module` so that its heap functions
// pass through the counters.
bool RedirectHeapImports(HMODULE module) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    // A missing DOS signature means the handle is not a mapped image, so the function gives up.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A library with no import directory has nothing to redirect, and that counts as success.
    if (directory.VirtualAddress == 0) return true;
    auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    for (; import->Name != 0; ++import) {
        // When OriginalFirstThunk is zero, the FirstThunk array is read for the names instead.
        const DWORD names_offset = import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + names_offset);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        // The name array and the address slots are walked in step, and the walk ends at the first
        // zero entry.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Imports by ordinal carry no name to match, so they are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            void* stand_in = StandIn(reinterpret_cast<const char*>(by_name->Name),
                                     reinterpret_cast<void*>(slots->u1.Function));
            if (stand_in == nullptr) continue;
            DWORD protection = 0;
            // The import slot may be read-only; it is made writable for the write and then given
            // back its previous protection. A failure returns false, and slots already rewritten
            // stay redirected.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
                return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(stand_in);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
        }
    }
    return true;
}
}  // namespace

bool EnableAllocationCounting(const host::ModuleLibrary& library) {
    HMODULE module = nullptr;
    // The library is found from an address inside it; with UNCHANGED_REFCOUNT the handle takes no
    // reference, so there is nothing to release.
    const auto address = reinterpret_cast<LPCSTR>(library.getModuleProperties());
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            address, &module))
        return false;
    return RedirectHeapImports(module);
}
}  // namespace validation

// ---------------------------------------------------------------------------
#else

namespace validation {
// No method exists for this platform, so memory checks report that they did not run.
bool EnableAllocationCounting(const host::ModuleLibrary&) { return false; }
}  // namespace validation

#endif
