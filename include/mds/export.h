// Symbol export for the two factory functions the host binds by name.
// Everything else in the library is hidden (-fvisibility=hidden).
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

#endif  // MDS_EXPORT_H_
