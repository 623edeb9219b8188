# 64-bit Windows: x64 hosts, wine's 64-bit loader (Debian's wine64 has no
# command of its own on the PATH).
set(MDS_MINGW_ARCH x86_64)
set(MDS_WINE /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
