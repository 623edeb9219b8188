# cmake -DKIT=libsysutils.a -DAPR=libapr-1.a -DNM=.. -DLD=.. -DOBJCOPY=..
#       -DOUT=apr_used.obj -P apr_used.cmake
# One object holding only the part of the static APR that the kit reaches.
# GNU ld keeps every import an archive member names, even of code it later
# drops, so the pruning happens here, before the DLL's link: a relocatable
# link that keeps what the kit's calls reach, then the references of the
# dropped code are stripped.
cmake_minimum_required(VERSION 3.25)

foreach(var KIT APR NM LD OBJCOPY OUT)
  if(NOT ${var})
    message(FATAL_ERROR "apr_used.cmake needs -D${var}=")
  endif()
endforeach()

function(symbols archive mode out)
  execute_process(COMMAND ${NM} ${mode} -j ${archive}
                  OUTPUT_VARIABLE text ERROR_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${archive}")
  endif()
  string(REGEX REPLACE "[^\n]*:\n" "" text "${text}")  # member headings
  string(REPLACE "\n" ";" list "${text}")
  list(FILTER list EXCLUDE REGEX "^$")
  list(REMOVE_DUPLICATES list)
  set(${out} ${list} PARENT_SCOPE)
endfunction()

symbols(${KIT} -u wanted)
symbols(${APR} "--defined-only;-g" offered)
set(roots "")
foreach(symbol IN LISTS wanted)
  if(symbol IN_LIST offered)
    list(APPEND roots -u ${symbol})
  endif()
endforeach()
if(NOT roots)
  message(FATAL_ERROR "the kit calls nothing of ${APR}")
endif()

execute_process(COMMAND ${LD} -r --gc-sections ${roots} -o ${OUT}.whole ${APR}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the relocatable link of APR failed")
endif()
execute_process(COMMAND ${OBJCOPY} --strip-unneeded ${OUT}.whole ${OUT}
                RESULT_VARIABLE result)
file(REMOVE ${OUT}.whole)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} failed on the pruned APR")
endif()
