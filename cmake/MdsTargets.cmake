# Warnings every target of ours carries.
add_library(mds_warnings INTERFACE)
target_compile_options(mds_warnings INTERFACE
  -Wall -Wextra -Wshadow -Woverloaded-virtual
  $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>)

# mds_add_test(NAME name SOURCES ... LIBS ... [SLOW])
# One GoogleTest program; each case becomes its own ctest entry so that
# slow cases run in parallel. SLOW adds the ctest label "slow".
function(mds_add_test)
  cmake_parse_arguments(T "SLOW" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest
                        GTest::gtest_main mds_warnings)
  set(labels unit)
  if(T_SLOW)
    set(labels slow)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator a process start is dear: one entry per program.
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${labels} TIMEOUT 600)
    return()
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS ${labels} TIMEOUT 300)
endfunction()
