# Testing a module library the way the host uses it, in any project built on
# the framework: test programs on the development host library and
# GoogleTest, `modhost validate` and a render of a patch through `modhost`.
#
#   se_add_module_test(NAME SOURCES... MODULES lib...)
#   se_add_module_validation(LIB [STRICT] [SEQUENCES n] [SEED n])   (JUnit XML in build/validation/)
#   se_add_patch_render(NAME PATCH MODULES lib...)
#
# A build with SE_SANITIZER set adds `modhost validate --threads` under the
# sanitizer to each validation (SanitizerValidation.cmake).
#
# The development host (se_driver, se_validation) and the test helpers
# (test_support: LoadModule, Volts, RawHost) are compiled for the build's own
# target on first use, from the sources the package ships.

include(${CMAKE_CURRENT_LIST_DIR}/SanitizerValidation.cmake)

# Where the sources are: in the source tree beside this folder; the package
# sets its own places before including this file.
foreach(part HOST_SOURCE_DIR:host TEST_SUPPORT_DIR:tests/support)
  string(REPLACE ":" ";" part ${part})
  list(GET part 0 property)
  list(GET part 1 folder)
  get_property(known GLOBAL PROPERTY SE_SDK2_${property} SET)
  if(NOT known)
    get_filename_component(folder ${CMAKE_CURRENT_LIST_DIR}/../${folder} ABSOLUTE)
    set_property(GLOBAL PROPERTY SE_SDK2_${property} ${folder})
  endif()
endforeach()

# se_sdk2_test_libraries(): se_driver, se_validation, test_support and
# GoogleTest (from Debian's source package, built for this target).
function(se_sdk2_test_libraries)
  if(TARGET test_support)
    return()
  endif()
  get_property(host_dir GLOBAL PROPERTY SE_SDK2_HOST_SOURCE_DIR)
  get_property(support_dir GLOBAL PROPERTY SE_SDK2_TEST_SUPPORT_DIR)
  if(NOT TARGET se_driver)
    add_subdirectory(${host_dir} ${CMAKE_BINARY_DIR}/se_sdk2_host EXCLUDE_FROM_ALL)
  endif()
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
      message(FATAL_ERROR "Module tests need GoogleTest's sources: apt-get install googletest")
    endif()
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    target_compile_options(gtest PRIVATE -w)
    target_compile_options(gtest_main PRIVATE -w)
  endif()
  add_library(test_support STATIC ${support_dir}/module_fixture.cpp ${support_dir}/pin_table_check.cpp
                                  ${support_dir}/raw_host.cpp)
  target_include_directories(test_support PUBLIC ${support_dir})
  target_link_libraries(test_support PUBLIC se_driver GTest::gtest)
endfunction()

# How this build runs modhost: the project's own target, or the one the
# package ships for this kind of build (run under Wine for a Windows build).
# Empty where there is none (32-bit Linux).
function(se_modhost_command out_var)
  get_property(bin GLOBAL PROPERTY SE_SDK2_BIN_DIR)
  if(TARGET modhost)
    set(command $<TARGET_FILE:modhost>)
    if(WIN32)
      set(command wine ${command})
    endif()
  elseif(WIN32 AND EXISTS ${bin}/modhost.exe)
    set(command wine ${bin}/modhost.exe)
  elseif(NOT WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND EXISTS ${bin}/modhost)
    set(command ${bin}/modhost)
  else()
    set(command)
  endif()
  set(${out_var} "${command}" PARENT_SCOPE)
endfunction()

# se_wine_environment(VAR): how this build's tests run Wine (the Windows
# build's test programs, modhost.exe): in a prefix of the build tree's own,
# made on first use, never the user's ~/.wine; quietly, without the .NET and
# HTML engines it would offer to download, and without the desktop entries for
# file types that a new prefix writes into the user's home. A list for a
# test's ENVIRONMENT property (its ";" in the overrides kept escaped).
function(se_wine_environment var)
  set(${var} "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
      PARENT_SCOPE)
endfunction()

function(se_wine_test_environment)  # se_wine_test_environment(TEST...)
  se_wine_environment(environment)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

function(se_add_module_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;MODULES" ${ARGN})
  se_sdk2_test_libraries()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE se_driver test_support GTest::gtest_main)
  target_compile_features(${name} PRIVATE cxx_std_17)
  if(WIN32)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  if(ARG_MODULES)
    add_dependencies(${name} ${ARG_MODULES})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  se_wine_test_environment(${name})
endfunction()

function(se_add_module_validation module)
  cmake_parse_arguments(ARG "STRICT" "SEQUENCES;SEED" "" ${ARGN})
  se_modhost_command(modhost)
  if(NOT modhost)
    message(STATUS "${module}: no modhost for this kind of build, so no validation test (validate the native or win32 build)")
    return()
  endif()
  if(NOT ARG_SEQUENCES)
    set(ARG_SEQUENCES 300)
  endif()
  if(NOT ARG_SEED)
    set(ARG_SEED 1)
  endif()
  set(strict)
  set(name ${module}_validation)
  if(ARG_STRICT)
    set(strict --strict)
    set(name ${module}_validation_strict)
  endif()
  # The results as JUnit XML too, in one folder of the build where CI finds them.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/validation)
  add_test(NAME ${name}
    COMMAND ${modhost} validate $<TARGET_FILE:${module}> --seed ${ARG_SEED} --sequences ${ARG_SEQUENCES} ${strict}
            --report ${CMAKE_BINARY_DIR}/validation/${name}.xml)
  se_wine_test_environment(${name})
  se_add_sanitizer_validation(${module} "${modhost}")
endfunction()

function(se_add_patch_render name patch)
  cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
  se_modhost_command(modhost)
  if(NOT modhost)
    return()
  endif()
  get_filename_component(patch ${patch} ABSOLUTE)
  list(GET ARG_MODULES 0 first)
  add_test(NAME ${name}
    COMMAND ${modhost} render ${patch} -o ${CMAKE_CURRENT_BINARY_DIR}/${name}.wav --modules $<TARGET_FILE_DIR:${first}>)
  se_wine_test_environment(${name})
endfunction()
