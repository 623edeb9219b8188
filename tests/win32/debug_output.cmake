# cmake -DEMULATOR=wine -DPROGRAM=host.exe -P debug_output.cmake
# Fails unless PROGRAM, run with wine's debug-output trace on, ends with 0 and
# every line it printed (the plug-in's lines) also went, unchanged, through
# OutputDebugStringA.
set(ENV{WINEDEBUG} "-all,+debugstr")
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}:\n${out}\n${err}")
endif()
string(REGEX MATCHALL "OutputDebugStringA \"[^\n]*\"" traced "${err}")
string(REPLACE "\n" ";" lines "${out}")
list(FILTER lines EXCLUDE REGEX "^$")
foreach(expected "APR Application Instance init done" "[MDS Channel]"
                 "APR Application Instance fini done")
  string(FIND "${out}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no line with '${expected}' in:\n${out}")
  endif()
endforeach()
foreach(line IN LISTS lines)
  set(want "OutputDebugStringA \"${line}\\n\"")
  list(FIND traced "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "not in the debug output: ${line}\n${err}")
  endif()
endforeach()
list(LENGTH lines printed)
list(LENGTH traced sent)
if(NOT printed EQUAL sent)
  message(FATAL_ERROR "${printed} lines printed, ${sent} sent:\n${err}")
endif()
