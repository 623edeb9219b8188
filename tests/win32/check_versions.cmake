# cmake -DBUILD=TREE -DVERSION=V -DCOMMIT=FILE -DREADER=version_info.exe
#       [-DEMULATOR=wine] -P check_versions.cmake
# Installs the tree as the zip gets it and reads the version resource of
# every .exe and .dll in it, so that no shipped program can be left out:
# each carries the version, and the commit that the zip's COMMIT (FILE) names.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/install_shipped.cmake)
file(STRINGS ${COMMIT} commit LIMIT_COUNT 1)
if(NOT commit MATCHES "^commit .")
  message(FATAL_ERROR "${COMMIT} names no commit")
endif()
mds_install_shipped(version-check *.exe *.dll)
execute_process(COMMAND ${EMULATOR} ${READER} ${VERSION} ${commit} ${shipped}
                RESULT_VARIABLE status)
file(REMOVE_RECURSE ${root})
list(LENGTH shipped count)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "not every one of the ${count} shipped files carries ${VERSION} and ${commit}")
endif()
message(STATUS "all ${count} shipped .exe and .dll files carry ${VERSION} and ${commit}")
