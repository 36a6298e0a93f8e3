// What a module library of the release takes from the C++ runtime, and no
// more.
//
// The libraries allocate only through the nothrow forms of new and release
// through delete. The static runtime's nothrow new calls the throwing new
// inside a try block, which links the exception machinery into every library
// (the unwinder, emulated thread-local storage and a threads library for it),
// and its default terminate handler links a symbol demangler that prints the
// type of an uncaught exception. Defined here, the allocation functions go to
// the C runtime's heap directly, as the runtime's own did in the end, and
// terminate aborts without printing: a module loaded into the host has no
// console to print to.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
