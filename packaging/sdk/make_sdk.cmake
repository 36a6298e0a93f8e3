# Packs the SDK a module developer builds with, outside this tree:
#
#   cmake -D SOURCE=<repo> -D MODHOST=<linux modhost> -D MODHOST_EXE=<modhost.exe>
#         -D OUTPUT=<folder> -D NAME=<name> -D VERSION=<x.y.z> -P make_sdk.cmake
#
# writes OUTPUT/NAME-VERSION-sdk.zip, which unpacks into the SDK's root:
#   bin/                 modhost (Linux x86-64), modhost.exe (32-bit Windows)
#   lib/cmake/se_sdk2/   the CMake package, the MinGW toolchain file, the binary check
#   src/se_sdk2/         the framework, compiled into every module library
#   src/host/            the development host: driver/ (under the tests), validation/
#   src/test_support/    the helpers the project's own module tests use
#   share/se_sdk2/       NewModule.cmake and its templates
#   share/doc/se_sdk2/   the module developer's guide and house style, the validator's page, the terms,
#                        schema/ (JSON Schemas of patches and of validation declarations)
cmake_minimum_required(VERSION 3.25)
foreach(required SOURCE MODHOST MODHOST_EXE OUTPUT NAME VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make_sdk.cmake needs -D ${required}=...")
  endif()
endforeach()
foreach(path SOURCE MODHOST MODHOST_EXE OUTPUT)
  get_filename_component(${path} ${${path}} ABSOLUTE)
endforeach()
foreach(binary ${MODHOST} ${MODHOST_EXE})
  if(NOT EXISTS ${binary})
    message(FATAL_ERROR "${binary} is missing: build modhost for both targets first")
  endif()
endforeach()

set(archive ${OUTPUT}/${NAME}-${VERSION}-sdk.zip)
set(root ${OUTPUT}/${NAME}-${VERSION}-sdk)
file(REMOVE_RECURSE ${root})
file(REMOVE ${archive})

function(copy_matching from to)
  file(GLOB files LIST_DIRECTORIES false ${from}/*.h ${from}/*.cpp ${from}/*.dynlist ${from}/CMakeLists.txt
                                         ${from}/README.md)
  file(COPY ${files} DESTINATION ${to})
endfunction()
copy_matching(${SOURCE}/se_sdk2 ${root}/src/se_sdk2)
file(REMOVE ${root}/src/se_sdk2/CMakeLists.txt)  # the package makes the framework's targets itself
# The host's rooms a module project builds on: the driver under its tests, the
# validator for its own checks; renders and responses come with modhost.
copy_matching(${SOURCE}/host ${root}/src/host)
copy_matching(${SOURCE}/host/driver ${root}/src/host/driver)
copy_matching(${SOURCE}/host/validation ${root}/src/host/validation)
copy_matching(${SOURCE}/tests/support ${root}/src/test_support)

set(package ${root}/lib/cmake/se_sdk2)
file(GLOB cmake_files ${SOURCE}/cmake/*.cmake ${SOURCE}/cmake/*.in)
file(COPY ${cmake_files} ${SOURCE}/cmake/binary_check DESTINATION ${package} PATTERN __pycache__ EXCLUDE)
file(REMOVE ${package}/toolchain-x86.cmake)
file(COPY ${SOURCE}/packaging/sdk/se_sdk2Config.cmake DESTINATION ${package})
string(REGEX MATCH "^[0-9]+" SDK_VERSION_MAJOR ${VERSION})
set(SDK_VERSION ${VERSION})
configure_file(${SOURCE}/packaging/sdk/se_sdk2ConfigVersion.cmake.in ${package}/se_sdk2ConfigVersion.cmake @ONLY)

file(COPY ${SOURCE}/tools/new_module/ DESTINATION ${root}/share/se_sdk2)
file(COPY ${SOURCE}/docs/writing-a-module.md ${SOURCE}/docs/module_style.md ${SOURCE}/docs/validation.md
     ${SOURCE}/packaging/sdk/TERMS.txt
     DESTINATION ${root}/share/doc/se_sdk2)
file(COPY ${SOURCE}/docs/schema DESTINATION ${root}/share/doc/se_sdk2)
file(MAKE_DIRECTORY ${root}/bin)
file(COPY_FILE ${MODHOST} ${root}/bin/modhost)
file(COPY_FILE ${MODHOST_EXE} ${root}/bin/modhost.exe)
file(CHMOD ${root}/bin/modhost ${root}/bin/modhost.exe
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip .
                WORKING_DIRECTORY ${root} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${archive}")
endif()
file(SIZE ${archive} bytes)
math(EXPR kib "${bytes} / 1024")
message(STATUS "SDK: ${archive} (${kib} KiB)")
