# gain_library(NAME FAULT [CODE_OPTIONS option...]): the validator's gain
# module as the library NAME, with the fault FAULT (a name in gain_faults.h;
# "clean" for none). The module's code is compiled once per set of
# CODE_OPTIONS and linked into every library that asks for it; what a library
# has of its own is one small unit, its fault and its texts (gain_fault.cpp).
include(${CMAKE_CURRENT_LIST_DIR}/gain_faults.cmake)
set(gain_dir ${CMAKE_CURRENT_LIST_DIR})

function(gain_library name fault)
  cmake_parse_arguments(ARG "" "" "CODE_OPTIONS" ${ARGN})
  if(NOT DEFINED gain_fault_number_${fault})
    message(FATAL_ERROR "gain_library(${name}): no fault '${fault}' in gain_faults.h")
  endif()
  string(MAKE_C_IDENTIFIER "gain_code${ARG_CODE_OPTIONS}" code)
  if(NOT TARGET ${code})
    se_framework_objects()
    add_library(${code} OBJECT ${gain_dir}/gain_module.cpp)
    se_module_code_options(${code})
    target_include_directories(${code} PRIVATE ${gain_dir})
    target_link_libraries(${code} PRIVATE se_abi)
    target_compile_options(${code} PRIVATE ${ARG_CODE_OPTIONS})
    if(SE_RELEASE)
      se_release_compile_options(${code})
    endif()
  endif()
  se_add_module_library(${name} SOURCES ${gain_dir}/gain_fault.cpp)
  target_sources(${name} PRIVATE $<TARGET_OBJECTS:${code}>)
  target_include_directories(${name} PRIVATE ${gain_dir})
  target_compile_definitions(${name} PRIVATE VALIDATE_FAULT=${gain_fault_number_${fault}})
endfunction()
