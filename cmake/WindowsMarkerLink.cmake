# The linker script that lets "SE_MODULE" close a DLL's code section.
#
# The linker's own script for Windows images ends the code section with the
# constructor and destructor lists and the exception tables, after every
# object's code; a marker linked last among the objects still has those
# behind it. This script is the linker's own, read from the linker that this
# build uses, with one change: the marker's section (".gnu.linkonce.t.~..."
# the framework's marker object emits) is taken out of the general pattern and
# placed after everything else in the code section, kept even when unused
# sections are dropped.

# se_windows_marker_script(OUT_VAR): path of the script, written once per
# configure into the build tree.
function(se_windows_marker_script out_var)
  get_property(script GLOBAL PROPERTY SE_WINDOWS_MARKER_SCRIPT)
  if(NOT script)
    set(script ${CMAKE_BINARY_DIR}/se_module_dll.x)
    execute_process(COMMAND ${CMAKE_LINKER} --shared --verbose
                    OUTPUT_VARIABLE verbose RESULT_VARIABLE failed ERROR_QUIET)
    # The script stands between two lines of "=" signs.
    string(REGEX MATCH "\n=+\n(.*)\n=+\n" found "${verbose}")
    set(text "${CMAKE_MATCH_1}")
    if(failed OR NOT found)
      message(FATAL_ERROR "${CMAKE_LINKER} --verbose printed no linker script")
    endif()

    set(general "*(.gnu.linkonce.t.*)")
    set(except_tables "KEEP (*(.gcc_except_table))")
    string(FIND "${text}" "${general}" general_at)
    string(FIND "${text}" "${except_tables}" tables_at)
    if(general_at LESS 0 OR tables_at LESS 0)
      message(FATAL_ERROR "The linker's script for DLLs has changed: "
                          "neither '${general}' nor '${except_tables}' may be missing from it")
    endif()
    string(REPLACE "${general}" "*(.gnu.linkonce.t.[!~]*)" text "${text}")
    string(REPLACE "${except_tables}"
           "${except_tables}\n    /* \"SE_MODULE\": nothing of the code section may follow it */\n    KEEP (*(.gnu.linkonce.t.~*))"
           text "${text}")
    file(WRITE ${script} "${text}\n")
    set_property(GLOBAL PROPERTY SE_WINDOWS_MARKER_SCRIPT ${script})
  endif()
  set(${out_var} ${script} PARENT_SCOPE)
endfunction()
