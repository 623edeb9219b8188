# cmake -DARCHIVE=..-symbols.zip -DDLL=vedurimds.dll -DSTRIP=.. -DOBJDUMP=..
#       -DSYMBOLIZER=llvm-symbolizer -DFORBIDDEN=SOURCE_DIR -P check_symbols.cmake
# The symbols archive describes the DLL the zip ships: the map puts
# CreatePluginModel where the stripped DLL exports it, the debug file's
# sections lie where the stripped DLL's do, and llvm-symbolizer reads the
# function and its source line at that address from the debug file alone,
# the file by its path in the tree (no folder of the build machine is left
# in it), a C++ function by its demangled name from its offset in the image,
# as a crash tool prints it; the archive's COMMIT is the DLL's own.
cmake_minimum_required(VERSION 3.25)
foreach(var ARCHIVE DLL STRIP OBJDUMP SYMBOLIZER FORBIDDEN)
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
file(GLOB_RECURSE commit_file ${work}/*/COMMIT)
if(NOT status EQUAL 0 OR NOT map OR NOT debug OR NOT commit_file)
  message(FATAL_ERROR "${ARCHIVE} lacks vedurimds.map, vedurimds.debug or COMMIT")
endif()
file(STRINGS ${commit_file} commit LIMIT_COUNT 1)
file(STRINGS ${DLL} resource ENCODING UTF-16LE REGEX "^commit ")
if(NOT commit MATCHES "^commit ." OR NOT commit IN_LIST resource)
  message(FATAL_ERROR "the archive says '${commit}', the DLL '${resource}'")
endif()
foreach(file ${debug} ${DLL})
  file(STRINGS ${file} hits REGEX "${FORBIDDEN}")
  if(hits)
    list(GET hits 0 first)
    message(FATAL_ERROR "${file} names a folder of the build: ${first}")
  endif()
endforeach()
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
# expect_symbolized(ADDRESS FUNCTION FILE [OPTIONS...]): the symbolizer
# names FUNCTION (a regular expression) and FILE, by its path in the tree.
function(expect_symbolized address function source)
  execute_process(COMMAND ${SYMBOLIZER} ${ARGN} --obj=${debug} ${address}
                  OUTPUT_VARIABLE symbolized RESULT_VARIABLE status)
  string(REPLACE "." "\\." source "${source}")
  if(NOT status EQUAL 0 OR
     NOT symbolized MATCHES "^${function}\n(\\./)?${source}:[0-9]+")
    message(FATAL_ERROR "${SYMBOLIZER} ${ARGN} reads at ${address}:\n${symbolized}")
  endif()
endfunction()
expect_symbolized(${exported} CreatePluginModel module/plugin_entry.cc)

# A C++ function as a crash tool names it, vedurimds+OFFSET.
set(function "DeliverMessage(char const*, int, CMetadataModelBase1*)")
string(REGEX REPLACE "([().*+])" "\\\\\\1" pattern "${function}")
file(STRINGS ${map} lines REGEX "^ +0x[0-9a-f]+ +${pattern}$")
if(NOT lines)
  message(FATAL_ERROR "${map} does not name ${function}")
endif()
list(GET lines 0 line)
string(REGEX MATCH "0x[0-9a-f]+" address "${line}")
math(EXPR offset "${address} - ${image_base}" OUTPUT_FORMAT HEXADECIMAL)
expect_symbolized(${offset} "${pattern}" plugin/delivery.cc --relative-address)
message(STATUS "symbols match: CreatePluginModel at ${exported}")
