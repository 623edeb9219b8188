// Imports named only by runtime code that the module never runs, bound to a
// refusal inside the module instead of to Windows (ld --wrap on the import
// symbols, named in module/CMakeLists.txt), so that the import table lists
// only what the module calls. The static runtimes are linked a whole object
// (or function) at a time, and these calls come along with their neighbours:
//   SuspendThread, GetThreadContext, SetThreadContext: winpthreads'
//     pthread_cancel (asynchronous cancellation), in the object that also
//     holds pthread_create; nothing here cancels a thread.
//   SetProcessAffinityMask: winpthreads' pthread_set_num_processors_np,
//     there too; the module never moves the host's process between CPUs.
//   OpenProcess: winpthreads' sched_getscheduler and sched_setscheduler of
//     another process, beside sched_yield.
//   TerminateProcess, GetExitCodeProcess: APR's clean-up of the subprocesses
//     a pool was told of (apr_pool_note_subprocess); the kit starts none.
//   PeekNamedPipe: APR's timed read of a named pipe; the kit reads none.
// Each refusal fails as Windows fails a call it does not support.
#include <windows.h>

#if defined(__i386__)
#define MDS_REFUSED(name, bytes) "___wrap__imp__" #name "@" #bytes
#else
#define MDS_REFUSED(name, bytes) "__wrap___imp_" #name
#endif

namespace {

template <typename Result>
Result Refuse(Result failure) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return failure;
}

DWORD WINAPI RefusedSuspendThread(HANDLE) {
  return Refuse(static_cast<DWORD>(-1));
}
BOOL WINAPI RefusedGetThreadContext(HANDLE, LPCONTEXT) {
  return Refuse<BOOL>(FALSE);
}
BOOL WINAPI RefusedSetThreadContext(HANDLE, const CONTEXT*) {
  return Refuse<BOOL>(FALSE);
}
BOOL WINAPI RefusedSetProcessAffinityMask(HANDLE, DWORD_PTR) {
  return Refuse<BOOL>(FALSE);
}
HANDLE WINAPI RefusedOpenProcess(DWORD, BOOL, DWORD) {
  return Refuse<HANDLE>(nullptr);
}
BOOL WINAPI RefusedTerminateProcess(HANDLE, UINT) {
  return Refuse<BOOL>(FALSE);
}
BOOL WINAPI RefusedGetExitCodeProcess(HANDLE, LPDWORD) {
  return Refuse<BOOL>(FALSE);
}
BOOL WINAPI RefusedPeekNamedPipe(HANDLE, LPVOID, DWORD, LPDWORD, LPDWORD,
                                 LPDWORD) {
  return Refuse<BOOL>(FALSE);
}

}  // namespace

// Binds the import symbol of NAME (taking BYTES of arguments) to FUNCTION.
#define MDS_REFUSE(name, bytes, function)                  \
  extern const decltype(&function) refused_##name __asm__( \
      MDS_REFUSED(name, bytes)) = &function

extern "C" {
MDS_REFUSE(SuspendThread, 4, RefusedSuspendThread);
MDS_REFUSE(GetThreadContext, 8, RefusedGetThreadContext);
MDS_REFUSE(SetThreadContext, 8, RefusedSetThreadContext);
MDS_REFUSE(SetProcessAffinityMask, 8, RefusedSetProcessAffinityMask);
MDS_REFUSE(OpenProcess, 12, RefusedOpenProcess);
MDS_REFUSE(TerminateProcess, 8, RefusedTerminateProcess);
MDS_REFUSE(GetExitCodeProcess, 8, RefusedGetExitCodeProcess);
MDS_REFUSE(PeekNamedPipe, 24, RefusedPeekNamedPipe);
}  // extern "C"
