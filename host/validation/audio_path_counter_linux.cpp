// The Linux side of the audio-path counter: the host process stands in for
// the functions a module must not call while it processes. Every shared
// library, module libraries included, binds to these (the host exports them:
// audio_path_counter.dynlist), and each hands on to the next definition, the
// C library's or a sanitizer's.
// The C library's headers may define putchar, vprintf and others inline in
// an optimised build; the stand-ins below are their definitions here, so
// those inline copies stay out (before any header).
#ifndef __NO_INLINE__
#define __NO_INLINE__ 1
#endif
#include "audio_path_counter.h"  // first: a C library header tells whether this is glibc

#if defined(__linux__) && defined(__GLIBC__)

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <pthread.h>

// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator serves
// every allocation: it is counted through the sanitizer's hooks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SE_VALIDATION_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SE_VALIDATION_SANITIZER_HEAP 1
#endif
#endif

using validation::CountPathCall;
using validation::PathCall;

namespace {

// The next definition of `name` after the host's, looked up once. No
// function-local static: its guard may wait on a futex, which is counted
// here too.
void* Next(std::atomic<void*>& slot, const char* name) {
    void* function = slot.load(std::memory_order_acquire);
    if (function == nullptr) {
        const validation::HostOwnCalls lookup;
        function = dlsym(RTLD_NEXT, name);
        slot.store(function, std::memory_order_release);
    }
    return function;
}

}  // namespace

// Counts one call of `kind` and declares `next`, the function the stand-in
// hands on to.
#define SE_STAND_IN(kind, name, return_type, parameters)                  \
    CountPathCall(kind, #name);                                            \
    static std::atomic<void*> name##_slot{nullptr};                        \
    using name##_type = return_type(*) parameters;                         \
    const auto next = reinterpret_cast<name##_type>(Next(name##_slot, #name))

// A stand-in that hands its arguments on as they came.
#define SE_FORWARD(kind, return_type, name, parameters, arguments) \
    extern "C" return_type name parameters {                        \
        SE_STAND_IN(kind, name, return_type, parameters);           \
        return next arguments;                                      \
    }

// A variadic stand-in that hands on to the va_list form `vname`.
#define SE_FORWARD_VA(kind, return_type, name, parameters, vname, vparameters, last, arguments) \
    extern "C" return_type name parameters {                                                 \
        CountPathCall(kind, #name);                                                          \
        static std::atomic<void*> slot{nullptr};                                             \
        using Next_type = return_type(*) vparameters;                                        \
        const auto next = reinterpret_cast<Next_type>(Next(slot, #vname));                   \
        va_list list;                                                                        \
        va_start(list, last);                                                                \
        const return_type result = next arguments;                                           \
        va_end(list);                                                                        \
        return result;                                                                       \
    }

// ---- Locks and waits ---------------------------------------------------------------
SE_FORWARD(PathCall::kLock, int, pthread_mutex_lock, (pthread_mutex_t * mutex), (mutex))
SE_FORWARD(PathCall::kLock, int, pthread_mutex_timedlock, (pthread_mutex_t * mutex, const struct timespec* until),
           (mutex, until))
SE_FORWARD(PathCall::kLock, int, pthread_rwlock_rdlock, (pthread_rwlock_t * lock), (lock))
SE_FORWARD(PathCall::kLock, int, pthread_rwlock_wrlock, (pthread_rwlock_t * lock), (lock))
SE_FORWARD(PathCall::kLock, int, pthread_spin_lock, (pthread_spinlock_t * lock), (lock))
SE_FORWARD(PathCall::kLock, int, pthread_cond_wait, (pthread_cond_t * condition, pthread_mutex_t* mutex),
           (condition, mutex))
SE_FORWARD(PathCall::kLock, int, pthread_cond_timedwait,
           (pthread_cond_t * condition, pthread_mutex_t* mutex, const struct timespec* until),
           (condition, mutex, until))
SE_FORWARD(PathCall::kLock, int, pthread_join, (pthread_t thread, void** result), (thread, result))
SE_FORWARD(PathCall::kLock, int, sem_wait, (sem_t * semaphore), (semaphore))
SE_FORWARD(PathCall::kLock, int, sem_timedwait, (sem_t * semaphore, const struct timespec* until), (semaphore, until))

// A futex reaches the kernel through syscall(): counted as a wait, every
// other system call passes uncounted.
extern "C" long syscall(long number, ...) {
    if (number == SYS_futex) CountPathCall(PathCall::kLock, "futex");
    static std::atomic<void*> slot{nullptr};
    using Syscall = long (*)(long, ...);
    const auto next = reinterpret_cast<Syscall>(Next(slot, "syscall"));
    va_list list;
    va_start(list, number);
    long arguments[6];
    for (long& argument : arguments) argument = va_arg(list, long);
    va_end(list);
    return next(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
}

// ---- Sleeps and yields ---------------------------------------------------------------
SE_FORWARD(PathCall::kSleep, int, nanosleep, (const struct timespec* duration, struct timespec* left),
           (duration, left))
SE_FORWARD(PathCall::kSleep, int, clock_nanosleep,
           (clockid_t clock, int flags, const struct timespec* duration, struct timespec* left),
           (clock, flags, duration, left))
SE_FORWARD(PathCall::kSleep, int, usleep, (useconds_t microseconds), (microseconds))
SE_FORWARD(PathCall::kSleep, unsigned, sleep, (unsigned seconds), (seconds))
SE_FORWARD(PathCall::kSleep, int, sched_yield, (void), ())

// ---- File and console I/O ------------------------------------------------------------
namespace {
// open's mode comes only with the flags that create a file.
bool TakesMode(int flags) {
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE) return true;
#endif
    return (flags & O_CREAT) != 0;
}
}  // namespace

#define SE_FORWARD_OPEN(name, parameters, last, arguments)                                  \
    extern "C" int name parameters {                                                      \
        CountPathCall(PathCall::kFile, #name);                                            \
        static std::atomic<void*> slot{nullptr};                                          \
        using Open = int (*)(...);                                                        \
        const auto next = reinterpret_cast<Open>(Next(slot, #name));                      \
        mode_t mode = 0;                                                                  \
        if (TakesMode(flags)) {                                                           \
            va_list list;                                                                 \
            va_start(list, last);                                                         \
            mode = static_cast<mode_t>(va_arg(list, int));                                \
            va_end(list);                                                                 \
        }                                                                                 \
        return next arguments;                                                            \
    }
SE_FORWARD_OPEN(open, (const char* path, int flags, ...), flags, (path, flags, mode))
SE_FORWARD_OPEN(open64, (const char* path, int flags, ...), flags, (path, flags, mode))
SE_FORWARD_OPEN(openat, (int directory, const char* path, int flags, ...), flags, (directory, path, flags, mode))
SE_FORWARD_OPEN(openat64, (int directory, const char* path, int flags, ...), flags, (directory, path, flags, mode))
SE_FORWARD(PathCall::kFile, int, creat, (const char* path, mode_t mode), (path, mode))
SE_FORWARD(PathCall::kFile, ssize_t, read, (int descriptor, void* data, size_t size), (descriptor, data, size))
SE_FORWARD(PathCall::kFile, ssize_t, write, (int descriptor, const void* data, size_t size), (descriptor, data, size))
SE_FORWARD(PathCall::kFile, ssize_t, readv, (int descriptor, const struct iovec* parts, int count),
           (descriptor, parts, count))
SE_FORWARD(PathCall::kFile, ssize_t, writev, (int descriptor, const struct iovec* parts, int count),
           (descriptor, parts, count))
SE_FORWARD(PathCall::kFile, int, fsync, (int descriptor), (descriptor))
SE_FORWARD(PathCall::kFile, FILE*, fopen, (const char* path, const char* mode), (path, mode))
SE_FORWARD(PathCall::kFile, FILE*, fopen64, (const char* path, const char* mode), (path, mode))
SE_FORWARD(PathCall::kFile, FILE*, freopen, (const char* path, const char* mode, FILE* stream), (path, mode, stream))
SE_FORWARD(PathCall::kFile, int, fclose, (FILE * stream), (stream))
SE_FORWARD(PathCall::kFile, int, fflush, (FILE * stream), (stream))
SE_FORWARD(PathCall::kFile, size_t, fread, (void* data, size_t size, size_t count, FILE* stream),
           (data, size, count, stream))
SE_FORWARD(PathCall::kFile, size_t, fwrite, (const void* data, size_t size, size_t count, FILE* stream),
           (data, size, count, stream))
SE_FORWARD(PathCall::kFile, char*, fgets, (char* line, int size, FILE* stream), (line, size, stream))
extern "C" int fputs(const char* text, FILE* stream) {
    if (stream != stderr || !validation::IsContractReport(text)) CountPathCall(PathCall::kFile, "fputs");
    static std::atomic<void*> slot{nullptr};
    using Fputs = int (*)(const char*, FILE*);
    return reinterpret_cast<Fputs>(Next(slot, "fputs"))(text, stream);
}
SE_FORWARD(PathCall::kFile, int, puts, (const char* text), (text))
SE_FORWARD(PathCall::kFile, int, fputc, (int character, FILE* stream), (character, stream))
SE_FORWARD(PathCall::kFile, int, putc, (int character, FILE* stream), (character, stream))
SE_FORWARD(PathCall::kFile, int, _IO_putc, (int character, FILE* stream), (character, stream))
SE_FORWARD(PathCall::kFile, int, putchar, (int character), (character))
SE_FORWARD(PathCall::kFile, int, vprintf, (const char* format, va_list list), (format, list))
SE_FORWARD(PathCall::kFile, int, vfprintf, (FILE * stream, const char* format, va_list list), (stream, format, list))
SE_FORWARD(PathCall::kFile, int, vdprintf, (int descriptor, const char* format, va_list list),
           (descriptor, format, list))
SE_FORWARD_VA(PathCall::kFile, int, printf, (const char* format, ...), vprintf, (const char*, va_list), format,
              (format, list))
SE_FORWARD_VA(PathCall::kFile, int, fprintf, (FILE * stream, const char* format, ...), vfprintf,
              (FILE*, const char*, va_list), format, (stream, format, list))
SE_FORWARD_VA(PathCall::kFile, int, dprintf, (int descriptor, const char* format, ...), vdprintf,
              (int, const char*, va_list), format, (descriptor, format, list))
// What the compiler calls for printf and fprintf under _FORTIFY_SOURCE.
SE_FORWARD_VA(PathCall::kFile, int, __printf_chk, (int flag, const char* format, ...), __vprintf_chk,
              (int, const char*, va_list), format, (flag, format, list))
SE_FORWARD_VA(PathCall::kFile, int, __fprintf_chk, (FILE * stream, int flag, const char* format, ...),
              __vfprintf_chk, (FILE*, int, const char*, va_list), format, (stream, flag, format, list))

// ---- The heap -------------------------------------------------------------------------
#if defined(SE_VALIDATION_SANITIZER_HEAP)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                        void (*free_hook)(const volatile void*));

namespace {
void MallocHook(const volatile void*, size_t) { CountPathCall(PathCall::kAllocation, "malloc or new"); }
void FreeHook(const volatile void* pointer) {
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "free or delete");
}
bool CountHeap() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook) != 0;
    return installed;
}
}  // namespace

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
// The allocator the stand-ins hand on to: the next one after the host's (a
// sanitizer's when its runtime is preloaded, else the C library's), looked
// up at the first call. While it is being looked up, and if it cannot be,
// the C library's own serves.
struct NextHeap {
    void* (*malloc)(size_t) = __libc_malloc;
    void* (*calloc)(size_t, size_t) = __libc_calloc;
    void* (*realloc)(void*, size_t) = __libc_realloc;
    void* (*memalign)(size_t, size_t) = __libc_memalign;
    void (*free)(void*) = __libc_free;
};
NextHeap g_heap;
const NextHeap kLibc;
std::atomic<int> g_heap_state{0};  // 0 not looked up, 1 looking up, 2 done

template <class Function>
void LookUp(Function& function, const char* name) {
    const validation::HostOwnCalls lookup;
    if (void* found = dlsym(RTLD_NEXT, name)) function = reinterpret_cast<Function>(found);
}

const NextHeap& Heap() {
    if (g_heap_state.load(std::memory_order_acquire) == 2) return g_heap;
    int expected = 0;
    if (!g_heap_state.compare_exchange_strong(expected, 1)) return kLibc;
    NextHeap found;
    LookUp(found.malloc, "malloc");
    LookUp(found.calloc, "calloc");
    LookUp(found.realloc, "realloc");
    LookUp(found.memalign, "memalign");
    LookUp(found.free, "free");
    g_heap = found;
    g_heap_state.store(2, std::memory_order_release);
    return g_heap;
}
bool CountHeap() { return true; }
}  // namespace

extern "C" {
void* malloc(size_t size) {
    CountPathCall(PathCall::kAllocation, "malloc");
    return Heap().malloc(size);
}
void* calloc(size_t count, size_t size) {
    CountPathCall(PathCall::kAllocation, "calloc");
    return Heap().calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    CountPathCall(PathCall::kAllocation, "realloc");
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "realloc");
    return Heap().realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    CountPathCall(PathCall::kAllocation, "memalign");
    return Heap().memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    CountPathCall(PathCall::kAllocation, "aligned_alloc");
    return Heap().memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    CountPathCall(PathCall::kAllocation, "posix_memalign");
    void* pointer = Heap().memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *result = pointer;
    return 0;
}
void free(void* pointer) {
    if (pointer != nullptr) CountPathCall(PathCall::kRelease, "free");
    Heap().free(pointer);
}
}

#endif

namespace validation {
Countable EnableAudioPathCounting(const host::ModuleLibrary&) {
    Countable countable;
    countable.heap = CountHeap();
    countable.blocking = true;
    return countable;
}
}  // namespace validation

#endif
