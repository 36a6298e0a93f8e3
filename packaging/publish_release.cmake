# Run by CPack after packing: the archive goes to dist/release, and beside it
# the libraries' debugging symbols, which the archive does not carry.
foreach(package ${CPACK_PACKAGE_FILES})
  file(COPY "${package}" DESTINATION "${SE_RELEASE_DIRECTORY}")
  get_filename_component(name "${package}" NAME)
  message(STATUS "Release: ${SE_RELEASE_DIRECTORY}/${name}")
endforeach()
set(symbols "${SE_RELEASE_DIRECTORY}/${SE_RELEASE_NAME}-symbols")
file(REMOVE_RECURSE "${symbols}")
foreach(module ${SE_RELEASE_MODULES})
  file(COPY "${SE_RELEASE_SYMBOLS}/${module}.dll.debug" DESTINATION "${symbols}")
endforeach()
message(STATUS "Release: symbols for crash analysis in ${symbols}")
