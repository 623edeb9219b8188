# cmake -DBUILD=TREE -DOBJDUMP=objdump -P check_pe_version.cmake
# Installs the tree as the zip gets it into a folder of its own and fails
# unless every shipped .exe and .dll says Windows 6.0 (Vista) as its oldest
# system and subsystem: what the DLL calls first came with Vista, and an
# older Windows must refuse the file by its header, not fail at a call.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/install_shipped.cmake)
mds_install_shipped(install-pe-check *.exe *.dll)
set(older 0)
foreach(file IN LISTS shipped)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${file}")
  endif()
  foreach(field OSystem Subsystem)
    string(REGEX MATCH "Major${field}Version\t([0-9]+)\nMinor${field}Version\t([0-9]+)"
           _ "${dump}")
    if(NOT "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}" STREQUAL "6.0")
      message(SEND_ERROR "${file}: ${field} version '${CMAKE_MATCH_1}.${CMAKE_MATCH_2}', not 6.0")
      math(EXPR older "${older} + 1")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${root})
list(LENGTH shipped count)
if(older EQUAL 0)
  message(STATUS "all ${count} shipped .exe and .dll files say Windows 6.0")
endif()
