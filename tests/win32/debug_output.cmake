# cmake -DEMULATOR=wine -DPROGRAM=prog.exe [-DARGS=a;b] [-DEXPECT=re;re]
#       [-DSAME_AS_STDOUT=ON] -P debug_output.cmake
# Runs PROGRAM with wine's debug-output trace on; fails unless it ends with 0,
# every regular expression of EXPECT matches a text that went through
# OutputDebugStringA and, with SAME_AS_STDOUT, every line PROGRAM printed (the
# plug-in's lines) went through it too, unchanged, and nothing else did.
set(ENV{WINEDEBUG} "-all,+debugstr")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}:\n${out}\n${err}")
endif()
string(REGEX MATCHALL "OutputDebugStringA \"[^\n]*\"" traced "${err}")
foreach(expected IN LISTS EXPECT)
  set(found FALSE)
  foreach(trace IN LISTS traced)
    if(trace MATCHES "^OutputDebugStringA \"${expected}\"$")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no '${expected}' in the debug output:\n${err}")
  endif()
endforeach()
if(SAME_AS_STDOUT)
  string(REPLACE "\n" ";" lines "${out}")
  list(FILTER lines EXCLUDE REGEX "^$")
  foreach(line IN LISTS lines)
    list(FIND traced "OutputDebugStringA \"${line}\\n\"" at)
    if(at LESS 0)
      message(FATAL_ERROR "not in the debug output: ${line}\n${err}")
    endif()
  endforeach()
  list(LENGTH lines printed)
  list(LENGTH traced sent)
  if(NOT printed EQUAL sent)
    message(FATAL_ERROR "${printed} lines printed, ${sent} sent:\n${err}")
  endif()
endif()
