// Clang thread-safety annotations; empty for other compilers.
#ifndef SYSUTILS_THREAD_ANNOTATIONS_H_
#define SYSUTILS_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
#define MDS_TSA(x) __attribute__((x))
#else
// The argument disappears here, so an annotation costs nothing and is not checked.
#define MDS_TSA(x)
#endif

#define CAPABILITY(x) MDS_TSA(capability(x))
#define SCOPED_CAPABILITY MDS_TSA(scoped_lockable)
#define GUARDED_BY(x) MDS_TSA(guarded_by(x))
// Guards the data pointed to, whereas GUARDED_BY guards the pointer itself.
#define PT_GUARDED_BY(x) MDS_TSA(pt_guarded_by(x))
#define REQUIRES(...) MDS_TSA(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) MDS_TSA(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) MDS_TSA(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MDS_TSA(release_capability(__VA_ARGS__))
// Switches off checking inside the function's body; callers are still checked.
#define NO_THREAD_SAFETY_ANALYSIS MDS_TSA(no_thread_safety_analysis)

#endif  // SYSUTILS_THREAD_ANNOTATIONS_H_
