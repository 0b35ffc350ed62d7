# Fails when the program PROGRAM links any of the fault plan, which only
# tests install. NM is the toolchain's nm.
execute_process(COMMAND ${NM} -C ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not list the symbols of ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]*fault_plan[^\n]*" found "${symbols}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${PROGRAM} links the tests' fault plan:\n${found}")
endif()
