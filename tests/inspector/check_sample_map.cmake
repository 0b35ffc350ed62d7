# Draws the sample's map and compares it with the committed preview.
execute_process(COMMAND ${STINFO} --svg ${OUTPUT} --overwrite ${SAMPLE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "stinfo --svg of the sample failed (status ${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "docs/springfield.svg is not what stinfo draws of the sample; "
                      "regenerate it with: "
                      "stinfo --svg docs/springfield.svg --overwrite examples/springfield.st")
endif()
