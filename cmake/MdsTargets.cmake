# Warnings every target of ours carries.
add_library(mds_warnings INTERFACE)
target_compile_options(mds_warnings INTERFACE
  -Wall -Wextra -Wshadow -Woverloaded-virtual
  $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>)

# mds_add_test(NAME name SOURCES ... LIBS ... [SLOW] [ALONE case ...])
# One GoogleTest program; each case becomes its own ctest entry so that
# slow cases run in parallel. SLOW adds the ctest label "slow". Under an
# emulator, where a process start is dear, the program is one entry, but
# each ALONE case (Suite.Case) gets an entry of its own beside it, so that
# the longest cases do not wait for each other.
function(mds_add_test)
  cmake_parse_arguments(T "SLOW" "NAME" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest
                        GTest::gtest_main mds_warnings)
  set(labels unit)
  if(T_SLOW)
    set(labels slow)
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(entries ${T_NAME})
    foreach(case IN LISTS T_ALONE)
      add_test(NAME ${T_NAME}.${case} COMMAND ${T_NAME} --gtest_filter=${case})
      list(APPEND entries ${T_NAME}.${case})
    endforeach()
    # The program's own entry runs every case no ALONE entry runs.
    set(rest "")
    if(T_ALONE)
      list(JOIN T_ALONE ":" alone)
      set(rest --gtest_filter=-${alone})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${rest})
    set_tests_properties(${entries} PROPERTIES LABELS ${labels} TIMEOUT 600)
    return()
  endif()
  # A parameter's index, not its printed bytes, ends a case's name, so that
  # ctest's lines keep a readable width; a failure's output still shows the
  # value.
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES LABELS ${labels} TIMEOUT 300)
endfunction()

# mds_export_folder(TARGET FOLDER)
# The target's users see only FOLDER: a generated folder in the build tree
# holds a single link named after it, so "#include "FOLDER/x.h"" resolves
# only for targets that link TARGET, and the build enforces the layering.
function(mds_export_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# mds_header_only_package(PACKAGE TARGET FOLDER)
# A header-only library of the build machine (CLI11, nlohmann-json) for the
# tools. A cross build cannot search the machine's include folder, which holds
# its C library too: it gets a generated folder with only a link to FOLDER.
function(mds_header_only_package package target folder)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(${package} CONFIG REQUIRED)
    return()
  endif()
  if(TARGET ${target})
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/host-${package})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK /usr/include/${folder} ${root}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${root})
endfunction()

# The commit of the tree, read again at every build (cmake/commit_id.cmake).
if(WIN32)
  set(MDS_COMMIT_DIR ${PROJECT_BINARY_DIR}/commit)
  add_custom_target(mds_commit
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DOUT=${MDS_COMMIT_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/commit_id.cmake
    BYPRODUCTS ${MDS_COMMIT_DIR}/commit.h ${MDS_COMMIT_DIR}/COMMIT
    COMMENT "Reading the commit of the tree")
endif()

# mds_version_resource(TARGET DESCRIPTION)
# The Windows version resource of a shipped file: the project's version, the
# product's name and copyright, the commit it was built from, and the file's
# own name and description.
function(mds_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(MDS_RC_COMMIT_HEADER ${MDS_COMMIT_DIR}/commit.h)
  string(REPLACE "." "," MDS_RC_VERSION_COMMAS "${PROJECT_VERSION}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(MDS_RC_FILE_TYPE VFT_DLL)
  else()
    set(MDS_RC_FILE_TYPE VFT_APP)
  endif()
  set(MDS_RC_NAME ${target})
  set(MDS_RC_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(MDS_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES
                              OBJECT_DEPENDS ${MDS_RC_COMMIT_HEADER})
  add_dependencies(${target} mds_commit)
endfunction()

# mds_add_version_test(PROGRAM [ARGS...])
# PROGRAM --version ARGS prints its name and the build's one version first.
function(mds_add_version_test program)
  string(REPLACE "." "[.]" version "${PROJECT_VERSION}")
  add_test(NAME ${program}_version
           COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>
                   --version ${ARGN})
  set_tests_properties(${program}_version PROPERTIES LABELS unit TIMEOUT 120
    PASS_REGULAR_EXPRESSION "(^|\n)${program} ${version}( |\n)")
endfunction()
