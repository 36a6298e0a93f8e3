# Writes a new module that builds, passes its tests and `modhost validate
# --strict` before its author changes a line:
#
#   cmake -D NAME=<name> -D DIR=<dir> [-D IDENTIFIER=<id>] [-D TITLE=<title>] -P NewModule.cmake
#
# NAME is the library's file name and C++ namespace (a lower-case identifier).
# IDENTIFIER is what the host stores in users' patches (NAME by default):
# choose it once. By default DIR becomes a project of its own, built against
# the SDK this script belongs to (CMakeLists.txt, presets native and win32,
# src/, tests/, examples/). With -D LAYOUT=tree the sources go to
# DIR/modules/NAME, the test to DIR/tests/NAME and the user guide's page to
# DIR/docs/guide/NAME.md, as modules of a tree that builds several.
cmake_minimum_required(VERSION 3.25)

if(NOT NAME MATCHES "^[a-z][a-z0-9_]*$")
  message(FATAL_ERROR "NAME must be a lower-case identifier (letters, digits, underscores): got '${NAME}'")
endif()
if(NOT DIR)
  message(FATAL_ERROR "DIR: the folder to write the module into")
endif()
if(NOT IDENTIFIER)
  set(IDENTIFIER ${NAME})
endif()
if(NOT TITLE)
  set(TITLE ${NAME})
endif()
if(NOT LAYOUT)
  set(LAYOUT project)
endif()
string(TOUPPER ${NAME} GUARD)
get_filename_component(DIR ${DIR} ABSOLUTE)
# The SDK's root: this script is share/se_sdk2/NewModule.cmake there.
get_filename_component(SDK_DIR ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(template ${CMAKE_CURRENT_LIST_DIR}/template)

if(LAYOUT STREQUAL "tree")
  set(source_dir ${DIR}/modules/${NAME})
  set(test_dir ${DIR}/tests/${NAME})
  set(example_dir ${DIR}/examples)
  # A module of the tree has its page in the release's user guide.
  set(guide_dir ${DIR}/docs/guide)
  set(guide_page ${guide_dir}/${NAME}.md)
elseif(LAYOUT STREQUAL "project")
  set(source_dir ${DIR}/src)
  set(test_dir ${DIR}/tests)
  set(example_dir ${DIR}/examples)
else()
  message(FATAL_ERROR "LAYOUT is project or tree, not '${LAYOUT}'")
endif()
# The example patch names the patch schema, for an editor to complete and check it.
if(LAYOUT STREQUAL "tree")
  set(patch_schema ${DIR}/docs/schema/patch.schema.json)
else()
  set(patch_schema ${SDK_DIR}/share/doc/se_sdk2/schema/patch.schema.json)
endif()
file(RELATIVE_PATH PATCH_SCHEMA ${example_dir} ${patch_schema})
foreach(existing ${source_dir} ${test_dir} ${guide_page})
  if(EXISTS ${existing})
    message(FATAL_ERROR "${existing} exists already: nothing written")
  endif()
endforeach()

# Every template file, its name's @NAME@ replaced, its text configured.
function(write_from_template from to_dir)
  get_filename_component(name ${from} NAME)
  string(REPLACE "@NAME@" "${NAME}" name "${name}")
  string(REGEX REPLACE "\\.in$" "" name "${name}")
  configure_file(${from} ${to_dir}/${name} @ONLY)
endfunction()
file(GLOB sources ${template}/src/*)
foreach(file ${sources})
  write_from_template(${file} ${source_dir})
endforeach()
file(GLOB tests ${template}/tests/*)
foreach(file ${tests})
  write_from_template(${file} ${test_dir})
endforeach()
file(GLOB examples ${template}/examples/*)
foreach(file ${examples})
  write_from_template(${file} ${example_dir})
endforeach()

if(LAYOUT STREQUAL "project")
  write_from_template(${CMAKE_CURRENT_LIST_DIR}/project/CMakeLists.txt.in ${DIR})
  write_from_template(${CMAKE_CURRENT_LIST_DIR}/project/CMakePresets.json.in ${DIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/project/gitignore.in ${DIR}/.gitignore COPYONLY)
  message(STATUS "Wrote the module project ${DIR}. Next:\n"
                 "  cd ${DIR} && cmake --preset native && cmake --build --preset native && ctest --preset native\n"
                 "  (win32 for the DLL the host loads: the same with --preset win32)")
else()
  write_from_template(${CMAKE_CURRENT_LIST_DIR}/tree/module.CMakeLists.txt.in ${source_dir})
  file(RENAME ${source_dir}/module.CMakeLists.txt ${source_dir}/CMakeLists.txt)
  write_from_template(${CMAKE_CURRENT_LIST_DIR}/tree/tests.CMakeLists.txt.in ${test_dir})
  file(RENAME ${test_dir}/tests.CMakeLists.txt ${test_dir}/CMakeLists.txt)
  write_from_template(${CMAKE_CURRENT_LIST_DIR}/tree/@NAME@.md.in ${guide_dir})
  message(STATUS "Wrote modules/${NAME}, tests/${NAME}, examples/${NAME}.json and docs/guide/${NAME}.md")
endif()
