# What an integrator gets: install rules for the library, the interface
# headers and the tools, packed by CPack (a zip for Windows, a tarball for
# Linux). ./dev package builds both into dist/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/mds DESTINATION include)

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
  # The README's section for integrators, as a file of its own.
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/README.md\" text)
    string(FIND \"\${text}\" \"\\n## Windows\" start)
    if(start LESS 0)
      message(FATAL_ERROR \"README.md has no Windows section\")
    endif()
    string(SUBSTRING \"\${text}\" \${start} -1 text)
    string(SUBSTRING \"\${text}\" 1 -1 text)
    string(FIND \"\${text}\" \"\\n## \" end)
    if(end GREATER 0)
      string(SUBSTRING \"\${text}\" 0 \${end} text)
    endif()
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/WINDOWS.md\" \"\${text}\")
  ")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  include(GNUInstallDirs)
  install(TARGETS vedurimds LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  foreach(tool mds_host lpr_server)
    if(TARGET ${tool})
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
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
