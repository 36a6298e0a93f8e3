# The gain module's faults as gain_faults.h lists them: sets gain_fault_names
# and, for each name, gain_fault_number_<name> (its VALIDATE_FAULT).
file(READ ${CMAKE_CURRENT_LIST_DIR}/gain_faults.h gain_fault_text)
string(REGEX MATCHALL "X\\([0-9]+, [a-z_]+," gain_fault_rows "${gain_fault_text}")
set(gain_fault_names)
foreach(row ${gain_fault_rows})
  string(REGEX MATCH "X\\(([0-9]+), ([a-z_]+)," unused "${row}")
  list(APPEND gain_fault_names ${CMAKE_MATCH_2})
  set(gain_fault_number_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
endforeach()
