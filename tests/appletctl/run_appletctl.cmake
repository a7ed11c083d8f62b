# Runs the demo host as a user would and checks what it printed.
#   cmake -DAPPLETCTL=<program> -DCASE=<case script> -P run_appletctl.cmake
# The case script sets EMULATOR (may be empty), ARGS, INPUT (a file fed to
# standard input) and EXPECT: regular expressions the standard output must
# match in this order, each after the end of the previous match. The program
# must exit with 0. PRODUCED lists files the run writes and GOLDEN the files
# they must equal byte for byte, in the same order; with KELO_UPDATE_GOLDEN
# set in the environment the golden files are rewritten instead.
include(${CASE})
foreach(produced golden IN ZIP_LISTS PRODUCED GOLDEN)
  file(REMOVE ${produced})
endforeach()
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
foreach(produced golden IN ZIP_LISTS PRODUCED GOLDEN)
  if(NOT EXISTS "${produced}")
    message(FATAL_ERROR "appletctl ${ARGS} wrote no ${produced}\n${out}\n${err}")
  endif()
  if(DEFINED ENV{KELO_UPDATE_GOLDEN})
    configure_file(${produced} ${golden} COPYONLY)
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${produced} ${golden} RESULT_VARIABLE differs)
  if(differs)
    file(READ ${produced} got)
    message(FATAL_ERROR "${produced} differs from ${golden}; it holds:\n${got}")
  endif()
endforeach()
