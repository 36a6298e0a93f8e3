# The module libraries as the release ships them (SE_RELEASE): the same code
# and the same answers to the host, in fewer bytes.
#
# - -O2 with the loop vectorizer's full cost model instead of -O3: a quarter
#   less code (the coefficient generator's routines take 108 KB instead of
#   144 KB), at the speed of -O3. With -O2's own cheap cost model the plain
#   copy and gain loops stay scalar and run up to twice as long (the
#   panner's static routines, the generator's once-per-block fill).
# - Each function in a section of its own, and the linker drops those that
#   nothing reaches.
# - No exception support where the framework builds without it: nothing in a
#   module throws, and a library must not let anything thrown reach the host.
# - The few runtime functions a library needs from packaging/lean_runtime.cpp.
# - Built with debugging information, which goes into symbols/NAME.dll.debug
#   beside the build for crash analysis; the library itself is stripped.

include(CheckCXXSourceCompiles)

# Whether the framework's object factory compiles without exception support
# (it may guard a try block for builds that have it). Checked at every
# configure, so that a change of the framework reaches the release.
function(se_check_framework_without_exceptions)
  unset(SE_FRAMEWORK_BUILDS_WITHOUT_EXCEPTIONS CACHE)
  set(CMAKE_REQUIRED_FLAGS -fno-exceptions)
  get_property(CMAKE_REQUIRED_INCLUDES GLOBAL PROPERTY SE_SDK2_SOURCE_DIR)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include "se_library.h"
    struct Probe { Probe(HostCallback, intptr_t) {} };
    int main() { return MakeWithoutThrowing<Probe>(nullptr, 0) == nullptr; }
  ]] SE_FRAMEWORK_BUILDS_WITHOUT_EXCEPTIONS)
  if(NOT SE_FRAMEWORK_BUILDS_WITHOUT_EXCEPTIONS)
    message(STATUS "Release: the framework needs exception support; the libraries keep it and grow by the exception runtime")
  endif()
endfunction()

# The options that the framework's objects and every module library share.
function(se_release_compile_options target)
  target_compile_options(${target} PRIVATE -O2 -fvect-cost-model=dynamic -g -ffunction-sections)
  if(SE_FRAMEWORK_BUILDS_WITHOUT_EXCEPTIONS)
    target_compile_options(${target} PRIVATE -fno-exceptions)
  endif()
endfunction()

# se_release_module_library(NAME): the release's build of one module library.
function(se_release_module_library name)
  se_release_compile_options(${name})
  target_sources(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/lean_runtime.cpp)
  target_link_options(${name} PRIVATE -Wl,--gc-sections)
  set(symbols ${PROJECT_BINARY_DIR}/symbols)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${symbols}
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> ${symbols}/$<TARGET_FILE_NAME:${name}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()
