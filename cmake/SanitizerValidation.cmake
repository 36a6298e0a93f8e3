# Validation under a sanitizer, for a module built with one: `modhost
# validate --threads 4` on the sanitized library, where a report from the
# sanitizer makes the verdict FAILED (and the exit status non-zero).
#
# SE_SANITIZER names the sanitizer the build uses (the scaffold's asan and
# tsan presets set it, with the compiler's flags). A modhost built in the same
# project with the sanitizer loads the library as it is; the SDK's modhost,
# built without one, runs with the sanitizer's runtime preloaded, taken from
# the compiler that built the library: the library's code is checked, and
# the host hears each report.
set(SE_SANITIZER "" CACHE STRING "The sanitizer the modules are built with: address, thread or empty")

function(se_add_sanitizer_validation module modhost)
  if(NOT SE_SANITIZER OR WIN32 OR NOT modhost)
    return()
  endif()
  if(SE_SANITIZER STREQUAL "thread")
    set(runtime libtsan.so)
    # The single-threaded checks run in the other builds.
    set(run --threads 4 --threads-only --sequences 2000)
    set(environment "TSAN_OPTIONS=second_deadlock_stack=1")
  elseif(SE_SANITIZER STREQUAL "address")
    set(runtime libasan.so)
    set(run --threads 4 --sequences 300)
    set(environment "ASAN_OPTIONS=detect_leaks=0")
  else()
    message(FATAL_ERROR "SE_SANITIZER is address, thread or empty, not '${SE_SANITIZER}'")
  endif()
  if(NOT TARGET modhost)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND environment "LD_PRELOAD=${runtime_path}")
  endif()
  add_test(NAME ${module}_validation_${SE_SANITIZER}_threads
           COMMAND ${modhost} validate $<TARGET_FILE:${module}> --seed 1 ${run})
  set_tests_properties(${module}_validation_${SE_SANITIZER}_threads PROPERTIES ENVIRONMENT "${environment}")
endfunction()
