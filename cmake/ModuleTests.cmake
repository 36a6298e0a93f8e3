# Testing a module library the way the host uses it, in any project built on
# the framework: test programs on the development host library and
# GoogleTest, `modhost validate` and a render of a patch through `modhost`.
#
#   se_add_module_test(NAME SOURCES... MODULES lib... [GTEST_FILTER filter])
#   se_add_test_run(NAME PROGRAM [ARG...])                         (another run of a test program)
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

# se_code_under_test_only(TARGET): TARGET's own code compiled without the
# sanitizers the build adds to every folder; the program still links their
# runtime, which the instrumented libraries it loads need. The sanitizers
# watch the code under test: the module libraries, the framework, the host
# library and the helpers that drive modules. A test program's cases are
# assertions and reference arithmetic, and GoogleTest's macros instrumented
# cost about twice their compile time. SE_LIBRARIES_UNDER_ASAN tells the
# program's code what its libraries are built with.
function(se_code_under_test_only target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    return()
  endif()
  set(kept ${options})
  list(FILTER kept EXCLUDE REGEX "^-f(no-)?sanitize")
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "${kept}")
  list(FILTER options INCLUDE REGEX "^-fsanitize=(.*,)?address")
  if(options)
    target_compile_definitions(${target} PRIVATE SE_LIBRARIES_UNDER_ASAN)
  endif()
endfunction()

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
    se_code_under_test_only(gtest)
    se_code_under_test_only(gtest_main)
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

# se_add_test_run(NAME PROGRAM [ARG...]): one run of a test program (under
# Wine on a Windows build, in the build's own prefix, and in the build's Wine
# session where it keeps one: se_wine_session()).
function(se_add_test_run name program)
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  if(WIN32)
    se_wine_test_environment(${name})
    get_property(session GLOBAL PROPERTY SE_WINE_SESSION)
    if(session)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session)
    endif()
  endif()
endfunction()

# se_compile_together(TARGET SOURCES...): the target's files compiled a few
# at a time as one unit. A test file's own code is small beside what its
# headers bring (GoogleTest's macros and templates, the host's classes): parsed,
# instantiated and instrumented once per unit instead of once per file, the
# test programs build in about 40 % of the compiler time. Units of at most 8
# files, as even as the count allows, keep both cores busy and the rebuild
# after an edit short. A file whose helpers share a name with another file's
# keeps them in a namespace named after the file. The units name their files
# relative to the build folder (CMake's own unity build writes absolute paths),
# so that a clone in another folder finds them in the compiler cache.
function(se_compile_together target)
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "[.]cpp$")
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  math(EXPR units "(${count} + 7) / 8")
  math(EXPR per_unit "(${count} + ${units} - 1) / ${units}")
  set(unit 0)
  set(text "")
  set(files 0)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH path ${CMAKE_CURRENT_BINARY_DIR} ${source})
    string(APPEND text "#include \"${path}\"\n")
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR files "${files} + 1")
    math(EXPR left "${count} - ${unit} * ${per_unit} - ${files}")
    if(files EQUAL per_unit OR left EQUAL 0)
      set(unit_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unit_${unit}.cpp)
      file(CONFIGURE OUTPUT ${unit_file} CONTENT "${text}" @ONLY)
      target_sources(${target} PRIVATE ${unit_file})
      math(EXPR unit "${unit} + 1")
      set(text "")
      set(files 0)
    endif()
  endforeach()
endfunction()

# se_add_module_test(NAME SOURCES... MODULES lib... [GTEST_FILTER filter]
#                    [SHARDS n]): one test program on the development host and
# GoogleTest, built after the module libraries it loads, run as one test (of
# the cases the filter selects, all by default), or as n tests NAME_0 ...
# that share its cases out (GoogleTest's sharding): a long program then keeps
# every core busy instead of running alone at the end of a run.
function(se_add_module_test name)
  cmake_parse_arguments(ARG "" "GTEST_FILTER;SHARDS" "SOURCES;MODULES" ${ARGN})
  se_sdk2_test_libraries()
  add_executable(${name} ${ARG_SOURCES})
  se_compile_together(${name} ${ARG_SOURCES})
  se_code_under_test_only(${name})
  target_link_libraries(${name} PRIVATE se_driver test_support GTest::gtest_main)
  target_compile_features(${name} PRIVATE cxx_std_17)
  if(WIN32)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
  if(ARG_MODULES)
    add_dependencies(${name} ${ARG_MODULES})
  endif()
  set(filter)
  if(ARG_GTEST_FILTER)
    set(filter --gtest_filter=${ARG_GTEST_FILTER})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    se_add_test_run(${name} ${name} ${filter})
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    se_add_test_run(${name}_${shard} ${name} ${filter})
    set_property(TEST ${name}_${shard} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${shard})
  endforeach()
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
