# cmake -DBUILD=TREE -DFORBIDDEN=PATH -P check_install.cmake
# Installs the tree as the packages get it (stripped) into a folder of its
# own and fails when a shipped file still holds PATH: a program copied away
# from its build must not fall back to this machine's folders.
include(${CMAKE_CURRENT_LIST_DIR}/install_shipped.cmake)
mds_install_shipped(install-check *)
set(holding 0)
foreach(file IN LISTS shipped)
  file(STRINGS ${file} hits REGEX "${FORBIDDEN}")
  if(hits)
    list(GET hits 0 first)
    message(SEND_ERROR "${file} holds a path of the build: ${first}")
    math(EXPR holding "${holding} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE ${root})
list(LENGTH shipped count)
message(STATUS "${holding} of ${count} shipped files hold ${FORBIDDEN}")
