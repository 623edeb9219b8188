# Included by the checks of what the packages ship (cmake -P scripts given
# -DBUILD=TREE). mds_install_shipped(FOLDER PATTERN...) installs the tree as
# its packages get it (stripped) into BUILD/FOLDER and sets root to that
# folder and shipped to the files in it that match a PATTERN.
function(mds_install_shipped folder)
  set(root ${BUILD}/${folder})
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${root}
                          --strip
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the install into ${root} failed")
  endif()
  set(patterns ${ARGN})
  list(TRANSFORM patterns PREPEND ${root}/)
  file(GLOB_RECURSE files ${patterns})
  if(NOT files)
    message(FATAL_ERROR "the install into ${root} holds no ${ARGN}")
  endif()
  set(root ${root} PARENT_SCOPE)
  set(shipped ${files} PARENT_SCOPE)
endfunction()
