// Symbol export for the two factory functions the host binds by name, and the
// calling convention of the boundary's plain functions. Everything else in
// the library is hidden (-fvisibility=hidden).
#ifndef MDS_EXPORT_H_
#define MDS_EXPORT_H_

#if defined(_WIN32)
#if defined(MDS_BUILDING_PLUGIN)
#define MDS_EXPORT __declspec(dllexport)
#else
#define MDS_EXPORT __declspec(dllimport)
#endif
#else
#define MDS_EXPORT __attribute__((visibility("default")))
#endif

// The exports and the two callbacks are cdecl on Windows, whatever default
// calling convention a host is compiled with (/Gz, /Gr).
#if defined(_WIN32)
#define MDS_CALL __cdecl
#else
#define MDS_CALL
#endif

#endif  // MDS_EXPORT_H_
