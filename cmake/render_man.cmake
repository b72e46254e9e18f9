# Renders one manual page as plain text (no overstrike, no escapes), with
# the line ends of the platform the zip is for.
#   cmake -DGROFF=groff -DPAGE=man/promwork.1 -DTEXT=promwork.txt -P render_man.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
