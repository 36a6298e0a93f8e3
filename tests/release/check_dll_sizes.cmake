# cmake -DDIRECTORY=dir -DMODULES=a,b -DMAX_DLL_BYTES=n -P check_dll_sizes.cmake
#
# Each module's DLL in DIRECTORY is at most MAX_DLL_BYTES long: what a user
# downloads and the host maps into its memory.
set(failures)
string(REPLACE "," ";" modules "${MODULES}")
foreach(module ${modules})
  file(SIZE "${DIRECTORY}/${module}.dll" bytes)
  message(STATUS "${module}.dll: ${bytes} bytes")
  if(bytes GREATER MAX_DLL_BYTES)
    list(APPEND failures "${module}.dll has ${bytes} bytes, more than ${MAX_DLL_BYTES}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DIRECTORY}:\n  ${text}")
endif()
