# THIRD-PARTY-NOTICES for the package, and the check that it names every
# component the shipped files link or compile in (read from link maps).
set(MDS_SHIPPED_TARGETS vedurimds mds_host lpr_server mds_sample_host)
if(WIN32)
  set(notices_tree ${MDS_WINDOWS_TREE})
else()
  set(notices_tree linux)
endif()
set(MDS_NOTICES ${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES)
set(notices_script ${PROJECT_SOURCE_DIR}/cmake/third_party_notices.cmake)

add_custom_command(OUTPUT ${MDS_NOTICES}
  COMMAND ${CMAKE_COMMAND} -DMODE=write -DTREE=${notices_tree}
          -DNOTICES=${MDS_NOTICES} -DAPR_NOTICE_DIR=${MDS_APR_NOTICE_DIR}
          -P ${notices_script}
  DEPENDS ${notices_script}
  COMMENT "Writing THIRD-PARTY-NOTICES")
# The Debian form of the notices: our own line, then the notices.
set(MDS_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/copyright)
add_custom_command(OUTPUT ${MDS_DEBIAN_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -DNOTICES=${MDS_NOTICES}
          -DCOPYRIGHT=${MDS_DEBIAN_COPYRIGHT}
          "-DTITLE=${PROJECT_NAME} ${PROJECT_VERSION}: ${MDS_PRODUCT_NAME}"
          "-DOWN=${MDS_COPYRIGHT}"
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
  DEPENDS ${MDS_NOTICES} ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
  COMMENT "Writing the Debian copyright file" VERBATIM)
add_custom_target(third_party_notices ALL
                  DEPENDS ${MDS_NOTICES} ${MDS_DEBIAN_COPYRIGHT})

# Only a tree built as the packages are is checked: sanitizers and debug
# builds compile in runtimes and source paths that no package ships.
if(CMAKE_CXX_FLAGS MATCHES "sanitize" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(MDS_PACKAGED_BUILD OFF)
else()
  set(MDS_PACKAGED_BUILD ON)
endif()
if(NOT MDS_PACKAGED_BUILD)
  return()
endif()

set(notices_maps "")
foreach(target IN LISTS MDS_SHIPPED_TARGETS)
  if(TARGET ${target})
    get_target_property(dir ${target} BINARY_DIR)
    target_link_options(${target} PRIVATE "LINKER:-Map=${dir}/${target}.map")
    list(APPEND notices_maps ${dir}/${target}.map)
  endif()
endforeach()
string(REPLACE ";" "\\;" notices_maps "${notices_maps}")
add_test(NAME third_party_notices_name_what_is_linked
         COMMAND ${CMAKE_COMMAND} -DMODE=check -DTREE=${notices_tree}
                 -DNOTICES=${MDS_NOTICES} -DMAPS=${notices_maps}
                 -P ${notices_script})
set_tests_properties(third_party_notices_name_what_is_linked PROPERTIES
                     LABELS unit)
