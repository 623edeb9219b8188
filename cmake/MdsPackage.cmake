# What an integrator gets: install rules for the library, the interface
# headers and the tools, packed by CPack (a zip for Windows, a tarball for
# Linux). ./dev package builds both into dist/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/mds DESTINATION include)
include(${CMAKE_CURRENT_LIST_DIR}/MdsNotices.cmake)

if(WIN32)
  install(TARGETS vedurimds RUNTIME DESTINATION .)
  # The commit the files were built from, as their version resources say it.
  install(FILES ${MDS_COMMIT_DIR}/COMMIT DESTINATION .)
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
  # share/doc/vedurimds/copyright, where Debian keeps a package's notices.
  install(FILES ${MDS_DEBIAN_COPYRIGHT} DESTINATION ${mds_doc_dir})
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
# What both packages carry besides the binaries: the notes and every
# document they link, the notices and the sample host's source.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${MDS_NOTICES}
        DESTINATION ${mds_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/doc/CHANGES.md
              ${PROJECT_SOURCE_DIR}/doc/WINDOWS.md
              ${PROJECT_SOURCE_DIR}/doc/TESTING.md
              ${PROJECT_SOURCE_DIR}/doc/BENCHMARKS.md
              ${PROJECT_SOURCE_DIR}/doc/HOST.md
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
  # The Linux package's README gives a build line for the sample; the
  # Windows one names Microsoft's compiler, which is not here.
  if(NOT WIN32)
    set(docs_sample -DSAMPLE=ON)
  endif()
  add_test(NAME shipped_documents_link_only_shipped_files
           COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} ${docs_sample}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_docs.cmake)
  set_tests_properties(shipped_documents_link_only_shipped_files PROPERTIES
                       LABELS unit)
endif()

set(CPACK_PACKAGE_NAME vedurimds)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${MDS_VENDOR})
set(CPACK_PACKAGE_FILE_NAME
    "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The zip's files are stripped: the DLL's debug information goes to the
# symbols archive below.
set(CPACK_STRIP_FILES ON)

# What a crash dump inside the DLL is read with, in an archive of its own
# beside the zip: the link map, and the DWARF of the very link whose stripped
# DLL the zip ships. No Windows debugger reads this toolchain's DWARF, so the
# map carries the addresses and llvm-symbolizer the source lines.
if(WIN32 AND MDS_PACKAGED_BUILD)
  find_program(MDS_OBJCOPY ${MINGW_PREFIX}-objcopy REQUIRED)
  find_program(MDS_OBJDUMP ${MINGW_PREFIX}-objdump REQUIRED)
  find_program(MDS_SYMBOLIZER NAMES llvm-symbolizer-19 REQUIRED)
  set(symbols_name ${CPACK_PACKAGE_FILE_NAME}-symbols)
  set(symbols_dir ${PROJECT_BINARY_DIR}/symbols)
  set(MDS_SYMBOLS_ARCHIVE ${PROJECT_BINARY_DIR}/${symbols_name}.zip)
  get_target_property(dll_dir vedurimds BINARY_DIR)
  add_custom_command(OUTPUT ${MDS_SYMBOLS_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${symbols_dir}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${symbols_dir}/${symbols_name}
    COMMAND ${MDS_OBJCOPY} --only-keep-debug $<TARGET_FILE:vedurimds>
            ${symbols_dir}/${symbols_name}/vedurimds.debug
    COMMAND ${CMAKE_COMMAND} -E copy ${dll_dir}/vedurimds.map
            ${MDS_COMMIT_DIR}/COMMIT ${symbols_dir}/${symbols_name}/
    COMMAND ${CMAKE_COMMAND} -E chdir ${symbols_dir} ${CMAKE_COMMAND} -E tar cf
            ${MDS_SYMBOLS_ARCHIVE} --format=zip ${symbols_name}
    DEPENDS vedurimds ${MDS_COMMIT_DIR}/COMMIT
    COMMENT "Packing the DLL's symbols")
  add_custom_target(symbols ALL DEPENDS ${MDS_SYMBOLS_ARCHIVE})
  add_test(NAME symbols_describe_the_shipped_dll
           COMMAND ${CMAKE_COMMAND} -DARCHIVE=${MDS_SYMBOLS_ARCHIVE}
                   -DDLL=$<TARGET_FILE:vedurimds> -DSTRIP=${CMAKE_STRIP}
                   -DOBJDUMP=${MDS_OBJDUMP} -DSYMBOLIZER=${MDS_SYMBOLIZER}
                   -DFORBIDDEN=${PROJECT_SOURCE_DIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/check_symbols.cmake)
  set_tests_properties(symbols_describe_the_shipped_dll PROPERTIES
                       LABELS unit)
endif()

include(CPack)
