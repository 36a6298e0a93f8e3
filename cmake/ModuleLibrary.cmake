# se_add_module_library(NAME SOURCES... [EXTRA_EXPORTS sym...] [DECLARATION file])
#
# Builds one module library named exactly NAME.so / NAME.dll with the
# framework compiled in, exporting getModuleProperties and makeModule (plus
# EXTRA_EXPORTS, for test libraries only), and the "SE_MODULE" marker closing
# its code section. The module's declaration to the validator (DECLARATION,
# or NAME.validation.json in the calling folder when there is one) is copied
# beside the library as NAME.validation.json, where modhost and the tests
# look for it.
#
# Everything a library needs to come out as the host expects is set on its
# own target, whichever project calls this and from whatever folder: strict
# IEEE arithmetic in SSE2 registers, the static runtime on Windows, hidden
# symbols and the export list, the marker last, the version resource. A
# module built by another project is built exactly like ours.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsMarkerLink.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleVersionResource.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseModuleLibraries.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleBinaryCheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleTests.cmake)

# The framework's sources: beside this folder in the source tree; a package
# that ships them elsewhere sets SE_SDK2_SOURCE_DIR before including this file.
# Kept as a global property: the functions below are called from folders
# that do not see this file's variables (another project's, for one).
if(NOT DEFINED SE_SDK2_SOURCE_DIR)
  get_filename_component(SE_SDK2_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../se_sdk2 ABSOLUTE)
endif()
set_property(GLOBAL PROPERTY SE_SDK2_SOURCE_DIR ${SE_SDK2_SOURCE_DIR})

# se_strict_float_options(TARGET): a module's answers must not depend on the
# compiler's choices: no fused multiply-add, and on 32-bit x86 SSE2 rather
# than the x87 unit, which rounds through 80 bits, ignores flush-to-zero and
# cannot vectorise.
function(se_strict_float_options target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
endfunction()

# se_module_code_options(TARGET): how every object of a module library is
# compiled, the framework's included.
function(se_module_code_options target)
  se_strict_float_options(${target})
  # Keep every function in the plain code section so the marker stays last.
  target_compile_options(${target} PRIVATE -fno-reorder-functions -fno-reorder-blocks-and-partition)
  if(MINGW)
    # The MinGW headers define fabs and a few others inline with x87
    # assembly, which costs each per-sample absolute value a trip through
    # memory; declared plainly they are the compiler's SSE2 built-ins.
    target_compile_definitions(${target} PRIVATE __CRT__NO_INLINE)
  endif()
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             POSITION_INDEPENDENT_CODE ON)
endfunction()

# se_framework_objects(): the framework's objects (se_sdk2) and the marker
# (se_marker), compiled once for every module library of the build, and the
# records alone for the host side (se_abi).
function(se_framework_objects)
  if(TARGET se_sdk2)
    return()
  endif()
  get_property(dir GLOBAL PROPERTY SE_SDK2_SOURCE_DIR)
  add_library(se_sdk2 OBJECT ${dir}/SEModule_base.cpp ${dir}/SEPin.cpp ${dir}/SEGUI_base.cpp
                             ${dir}/se_contract.cpp ${dir}/se_library.cpp)
  se_module_code_options(se_sdk2)
  target_include_directories(se_sdk2 PUBLIC ${dir})
  add_library(se_marker OBJECT ${dir}/se_marker.cpp)
  add_library(se_abi INTERFACE)
  target_include_directories(se_abi INTERFACE ${dir})
  if(SE_RELEASE)
    se_release_compile_options(se_sdk2)
  endif()
endfunction()

# se_module_declaration(NAME FILE): FILE beside the library NAME, as
# NAME.validation.json, copied with every link of the library; an edited
# declaration links the library again.
function(se_module_declaration name file)
  get_filename_component(file ${file} ABSOLUTE)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "se_add_module_library(${name}): no declaration ${file}")
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${file} $<TARGET_FILE_DIR:${name}>/${name}.validation.json
    VERBATIM)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()

function(se_add_module_library name)
  cmake_parse_arguments(ARG "" "DECLARATION" "SOURCES;EXTRA_EXPORTS" ${ARGN})
  se_framework_objects()
  add_library(${name} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:se_sdk2>)
  # The marker object goes after every other object on the link line, where
  # the generators agree to put link items, so that it ends the code section.
  target_link_libraries(${name} PRIVATE $<TARGET_OBJECTS:se_marker>)
  add_dependencies(${name} se_marker)
  get_property(framework GLOBAL PROPERTY SE_SDK2_SOURCE_DIR)
  target_include_directories(${name} PRIVATE ${framework})
  se_module_code_options(${name})
  set_target_properties(${name} PROPERTIES PREFIX "")

  set(exports getModuleProperties makeModule ${ARG_EXTRA_EXPORTS})
  if(WIN32)
    # Users install one file per module: no C or C++ runtime DLL beside it.
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    set_target_properties(${name} PROPERTIES SUFFIX ".dll")
    list(JOIN exports "\n    " lines)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    file(WRITE ${def} "EXPORTS\n    ${lines}\n")
    target_sources(${name} PRIVATE ${def})
    se_windows_marker_script(script)
    target_link_options(${name} PRIVATE -Wl,-T,${script})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    se_module_version_resource(${name} ${ARG_SOURCES})
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
    list(JOIN exports "; " names)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(WRITE ${map} "{\n  global: ${names};\n  local: *;\n};\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${map})
  endif()
  if(SE_RELEASE)
    se_release_module_library(${name})
  endif()
  if(NOT ARG_DECLARATION AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.validation.json)
    set(ARG_DECLARATION ${CMAKE_CURRENT_SOURCE_DIR}/${name}.validation.json)
  endif()
  if(ARG_DECLARATION)
    se_module_declaration(${name} ${ARG_DECLARATION})
  endif()
endfunction()

# se_present_modules(VAR): the deliverables this build has (every folder under
# modules/, or the SE_ONLY_MODULES subset), whatever folder asks.
function(se_present_modules var)
  get_property(modules GLOBAL PROPERTY SE_MODULES)
  set(present)
  foreach(module ${modules})
    if(TARGET ${module})
      list(APPEND present ${module})
    endif()
  endforeach()
  set(${var} ${present} PARENT_SCOPE)
endfunction()
