# The se_sdk2 package: the module framework and everything a module project
# needs around it. With CMAKE_PREFIX_PATH at the unpacked SDK:
#
#   find_package(se_sdk2 REQUIRED)
#   se_add_module_library(NAME SOURCES ...)       # the module library, built like ours
#   se_add_module_binary_check(NAME)              # exports, marker, imports, SSE2
#   se_add_module_test(NAME SOURCES ... MODULES ...)   # tests through the development host
#   se_add_module_validation(NAME [STRICT])       # modhost validate
#   se_add_patch_render(NAME PATCH MODULES ...)   # modhost render
#
# share/doc/se_sdk2/writing-a-module.md is the guide; share/se_sdk2/NewModule.cmake
# writes a module project that already passes all of the above.
get_filename_component(_se_sdk2_root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(SE_SDK2_SOURCE_DIR ${_se_sdk2_root}/src/se_sdk2)
set_property(GLOBAL PROPERTY SE_SDK2_HOST_SOURCE_DIR ${_se_sdk2_root}/src/host)
set_property(GLOBAL PROPERTY SE_SDK2_TEST_SUPPORT_DIR ${_se_sdk2_root}/src/test_support)
set_property(GLOBAL PROPERTY SE_SDK2_BIN_DIR ${_se_sdk2_root}/bin)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleLibrary.cmake)
set(se_sdk2_FOUND TRUE)
