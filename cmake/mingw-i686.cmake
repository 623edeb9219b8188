# 32-bit Windows: x86 hosts, wine's 32-bit loader.
set(MDS_MINGW_ARCH i686)
set(MDS_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
