# cmake -DARCHIVE=..-symbols.zip -DDLL=vedurimds.dll -DSTRIP=.. -DOBJDUMP=..
#       -DSYMBOLIZER=llvm-symbolizer -P check_symbols.cmake
# The symbols archive describes the DLL the zip ships: the map puts
# CreatePluginModel where the stripped DLL exports it, the debug file's
# sections lie where the stripped DLL's do, and llvm-symbolizer reads the
# function and its source line at that address from the debug file alone.
foreach(var ARCHIVE DLL STRIP OBJDUMP SYMBOLIZER)
  if(NOT ${var})
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()

set(work ${CMAKE_CURRENT_BINARY_DIR}/symbols_check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE status)
file(GLOB_RECURSE map ${work}/*/vedurimds.map)
file(GLOB_RECURSE debug ${work}/*/vedurimds.debug)
if(NOT status EQUAL 0 OR NOT map OR NOT debug)
  message(FATAL_ERROR "${ARCHIVE} lacks vedurimds.map or vedurimds.debug")
endif()
# Stripped as CPack strips what it installs.
execute_process(COMMAND ${STRIP} -o ${work}/shipped.dll ${DLL}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${STRIP} failed on ${DLL}")
endif()

function(dump file options out)
  execute_process(COMMAND ${OBJDUMP} ${options} ${file}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} ${options} failed on ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

dump(${work}/shipped.dll -p private)
string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" _ "${private}")
set(image_base "0x${CMAKE_MATCH_1}")
string(REGEX MATCH "\\[ *([0-9]+)\\] CreatePluginModel\n" _ "${private}")
set(index ${CMAKE_MATCH_1})
string(REGEX MATCH "\\[ *${index}\\] \\+base\\[ *[0-9]+\\] +([0-9a-fA-F]+) Export RVA"
       _ "${private}")
set(rva "0x${CMAKE_MATCH_1}")
if(index STREQUAL "" OR rva STREQUAL "0x")
  message(FATAL_ERROR "no CreatePluginModel export in ${DLL}")
endif()
math(EXPR exported "${image_base} + ${rva}" OUTPUT_FORMAT HEXADECIMAL)

file(STRINGS ${map} lines REGEX "^ +0x[0-9a-f]+ +_?CreatePluginModel$")
if(NOT lines)
  message(FATAL_ERROR "${map} does not name CreatePluginModel")
endif()
list(GET lines 0 line)
string(REGEX MATCH "0x[0-9a-f]+" mapped "${line}")
math(EXPR mapped "${mapped}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT mapped STREQUAL exported)
  message(FATAL_ERROR
          "the map puts CreatePluginModel at ${mapped}, the DLL at ${exported}")
endif()

# Each code and data section: name, size and address.
function(sections file out)
  dump(${file} -h headers)
  string(REGEX MATCHALL
         "\n +[0-9]+ (\\.text|\\.data|\\.rdata)[ \t]+[0-9a-f]+[ \t]+[0-9a-f]+"
         found "${headers}")
  string(REGEX REPLACE "\n +[0-9]+ " "" found "${found}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
sections(${work}/shipped.dll shipped)
sections(${debug} described)
if(NOT shipped OR NOT shipped STREQUAL described)
  message(FATAL_ERROR "vedurimds.debug describes other sections:\n"
          "  shipped:   ${shipped}\n  described: ${described}")
endif()
execute_process(COMMAND ${SYMBOLIZER} --obj=${debug} ${exported}
                OUTPUT_VARIABLE symbolized RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR
   NOT symbolized MATCHES "^CreatePluginModel\n[^\n]*plugin_entry\\.cc:[0-9]+")
  message(FATAL_ERROR "${SYMBOLIZER} reads at ${exported}:\n${symbolized}")
endif()
message(STATUS "symbols match: CreatePluginModel at ${exported}")
