# Renders the man page PAGE as plain text into TEXT for the Windows zip:
# groff's ASCII output without bold or underlining (no overstruck
# characters, no escape sequences), each line ended CR LF.
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing (Debian: groff-base)")
endif()
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE}: ${result} ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
