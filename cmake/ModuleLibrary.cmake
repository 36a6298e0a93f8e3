# se_add_module_library(NAME SOURCES... [EXTRA_EXPORTS sym...])
#
# Builds one module library named exactly NAME.so / NAME.dll with the
# framework compiled in, exporting getModuleProperties and makeModule (plus
# EXTRA_EXPORTS, for test libraries only), and the "SE_MODULE" marker closing
# its code section.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsMarkerLink.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ModuleVersionResource.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseModuleLibraries.cmake)

function(se_add_module_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXTRA_EXPORTS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:se_sdk2>)
  # The marker object goes after every other object on the link line, where
  # the generators agree to put link items, so that it ends the code section.
  target_link_libraries(${name} PRIVATE $<TARGET_OBJECTS:se_marker>)
  add_dependencies(${name} se_marker)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/se_sdk2)
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Keep every function in the plain code section so the marker stays last.
  target_compile_options(${name} PRIVATE -fno-reorder-functions -fno-reorder-blocks-and-partition)

  set(exports getModuleProperties makeModule ${ARG_EXTRA_EXPORTS})
  if(WIN32)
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
endfunction()

# se_present_modules(VAR): the four module libraries this build has, in
# their usual order.
function(se_present_modules var)
  set(present)
  foreach(module panner biquad_coeff_gen delay_damp multi_osc)
    if(TARGET ${module})
      list(APPEND present ${module})
    endif()
  endforeach()
  set(${var} ${present} PARENT_SCOPE)
endfunction()
