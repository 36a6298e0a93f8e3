# The version resource of a module library on Windows: the module's own
# version and title from its about text (the first line, and the "Ver:" line
# that follows it), the project's version and name as the product.

# se_module_version_resource(TARGET SOURCES...): adds the resource when one of
# SOURCES holds an about text; a library without one stops the configure.
function(se_module_version_resource target)
  set(about_regex "\"([^\"\\\\]*)\\\\n(\"[ \t\r\n]*\")?Ver:([0-9]+)\\.([0-9]+)")
  foreach(source ${ARGN})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${path} text)
    if(text MATCHES "${about_regex}")
      set(title "${CMAKE_MATCH_1}")
      set(major "${CMAKE_MATCH_3}")
      set(minor_text "${CMAKE_MATCH_4}")
      # A changed about text must reach the resource.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      break()
    endif()
  endforeach()
  if(NOT DEFINED title)
    message(FATAL_ERROR "${target}: no about text with a title line and a \"Ver:\" line in its sources "
                        "(the host shows both; the DLL's version information is made from them)")
  endif()

  # "3.02" is version 3.2 to Windows; the text keeps the module's own writing.
  math(EXPR minor "${minor_text}")
  string(REPLACE "\"" "\"\"" SE_RC_DESCRIPTION "${title}")
  set(SE_RC_FILE_VERSION "${major}.${minor_text}")
  set(SE_RC_FILE_VERSION_NUMBERS "${major},${minor},0,0")
  set(SE_RC_NAME ${target})
  set(SE_RC_PRODUCT ${PROJECT_NAME})
  set(SE_RC_PRODUCT_VERSION ${PROJECT_VERSION})
  set(product_numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND product_numbers 0)
    else()
      list(APPEND product_numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN product_numbers "," SE_RC_PRODUCT_VERSION_NUMBERS)

  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/module_version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
