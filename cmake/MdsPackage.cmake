# What an integrator gets: install rules for the library, the interface
# headers and the tools, packed by CPack (a zip for Windows, a tarball for
# Linux). ./dev package builds both into dist/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/mds DESTINATION include)
include(${CMAKE_CURRENT_LIST_DIR}/MdsNotices.cmake)

if(WIN32)
  install(TARGETS vedurimds RUNTIME DESTINATION .)
  if(TARGET mds_host)
    install(TARGETS mds_host RUNTIME DESTINATION .)
  endif()
  install(TARGETS lpr_server RUNTIME DESTINATION .)
  # For hosts that link the two factories: the exports and an import library.
  install(FILES $<TARGET_PROPERTY:vedurimds,MDS_DEF_FILE>
                $<TARGET_PROPERTY:vedurimds,MDS_IMPORT_LIBRARY>
          DESTINATION lib)
  # APR's licence and notice, from the source the static APR was built from.
  set(MDS_APR_NOTICE_DIR "" CACHE PATH "folder with APR's LICENSE and NOTICE")
  if(MDS_APR_NOTICE_DIR)
    install(FILES ${MDS_APR_NOTICE_DIR}/LICENSE ${MDS_APR_NOTICE_DIR}/NOTICE
            DESTINATION licenses/apr)
  endif()
  if(TARGET mds_sample_host)
    install(TARGETS mds_sample_host RUNTIME DESTINATION .)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/doc/WINDOWS.md DESTINATION doc)
  set(mds_doc_dir .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME ${MDS_WINDOWS_TREE})
else()
  include(GNUInstallDirs)
  install(TARGETS vedurimds LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(tool mds_host lpr_server mds_sample_host)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  set(mds_doc_dir ${CMAKE_INSTALL_DOCDIR})
  # The .deb's dependencies are those dpkg-shlibdeps reads off the binaries.
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vedurimds <vedurimds@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "VED URI metadata plug-in, its host stand-in and substitute server")
endif()
# What both packages carry besides the binaries: the notes, the notices and
# the sample host's source.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${MDS_NOTICES}
        DESTINATION ${mds_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/doc/CHANGES.md
        DESTINATION ${mds_doc_dir}/doc)
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample_host.cc
              ${PROJECT_SOURCE_DIR}/examples/plugin_library.h
        DESTINATION ${mds_doc_dir}/examples)

if(MDS_PACKAGED_BUILD)
  add_test(NAME shipped_files_hold_no_build_path
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                   -DFORBIDDEN=${PROJECT_SOURCE_DIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_install.cmake)
  set_tests_properties(shipped_files_hold_no_build_path PROPERTIES
                       LABELS unit)
endif()

set(CPACK_PACKAGE_NAME vedurimds)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${MDS_VENDOR})
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
include(CPack)
