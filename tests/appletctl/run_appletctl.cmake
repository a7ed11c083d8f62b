# Runs the demo host as a user would and checks what it printed.
#   cmake -DAPPLETCTL=<program> -DCASE=<case script> -P run_appletctl.cmake
# The case script sets EMULATOR (may be empty), ARGS, INPUT (a file fed to
# standard input) and EXPECT: regular expressions the standard output must
# match in this order, each after the end of the previous match. The program
# must exit with 0.
include(${CASE})
execute_process(COMMAND ${EMULATOR} ${APPLETCTL} ${ARGS}
                INPUT_FILE ${INPUT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "appletctl ${ARGS} answered ${result}\n${out}\n${err}")
endif()
set(rest "${out}")
foreach(expected IN LISTS EXPECT)
  string(REGEX MATCH "${expected}" match "${rest}")
  if(match STREQUAL "")
    message(FATAL_ERROR "appletctl ${ARGS}: no '${expected}' in what follows:\n${rest}\n(whole output:\n${out}\n${err})")
  endif()
  string(FIND "${rest}" "${match}" at)
  string(LENGTH "${match}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endforeach()
