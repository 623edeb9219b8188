# cmake -DBUILD=TREE -DVERSION=V -DREADER=version_info.exe [-DEMULATOR=wine]
#       -P check_versions.cmake
# Installs the tree as the zip gets it and reads the version resource of
# every .exe and .dll in it, so that no shipped program can be left out.
cmake_minimum_required(VERSION 3.25)
set(root ${BUILD}/version-check)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${root}
                        --strip
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install into ${root} failed")
endif()
file(GLOB_RECURSE shipped ${root}/*.exe ${root}/*.dll)
if(NOT shipped)
  message(FATAL_ERROR "the install holds no .exe or .dll")
endif()
execute_process(COMMAND ${EMULATOR} ${READER} ${VERSION} ${shipped}
                RESULT_VARIABLE status)
file(REMOVE_RECURSE ${root})
list(LENGTH shipped count)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "not every one of the ${count} shipped files carries ${VERSION}")
endif()
message(STATUS "all ${count} shipped .exe and .dll files carry ${VERSION}")
