# The check of a built module library as users receive it: exactly the two
# exports, "SE_MODULE" closing the code section, on Windows no runtime DLL to
# carry beside it, on 32-bit x86 no arithmetic on the x87 unit in the
# module's own code. It runs on our deliverables and, through the package, on
# any module built with se_add_module_library.

find_package(Python3 COMPONENTS Interpreter REQUIRED)

# se_add_module_binary_check(TARGET [NAME test] [FILE path] [EXTRA_EXPORTS sym...]):
# a test (TARGET_binary unless NAME is given) of the file TARGET builds, or of
# FILE (a copy unpacked from an archive, say).
function(se_add_module_binary_check target)
  cmake_parse_arguments(ARG "" "NAME;FILE" "EXTRA_EXPORTS" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target}_binary)
  endif()
  if(NOT ARG_FILE)
    set(ARG_FILE $<TARGET_FILE:${target}>)
  endif()
  if(CMAKE_OBJDUMP)
    set(objdump ${CMAKE_OBJDUMP})
  else()
    set(objdump objdump)
  endif()
  add_test(NAME ${ARG_NAME}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/binary_check/check_module_binary.py
            --objdump ${objdump} ${ARG_FILE} --exports getModuleProperties makeModule ${ARG_EXTRA_EXPORTS})
endfunction()
