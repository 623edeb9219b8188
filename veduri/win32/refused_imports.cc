// Imports named only by runtime code that the module never runs, bound to a
// refusal inside the module instead of to Windows (ld --wrap on the import
// symbols, named in veduri/CMakeLists.txt), so that the import table lists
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

extern "C" {
extern decltype(&RefusedSuspendThread) const refused_suspend_thread
    __asm__(MDS_REFUSED(SuspendThread, 4));
extern decltype(&RefusedGetThreadContext) const refused_get_thread_context
    __asm__(MDS_REFUSED(GetThreadContext, 8));
extern decltype(&RefusedSetThreadContext) const refused_set_thread_context
    __asm__(MDS_REFUSED(SetThreadContext, 8));
extern decltype(&RefusedSetProcessAffinityMask) const
    refused_set_process_affinity_mask
    __asm__(MDS_REFUSED(SetProcessAffinityMask, 8));
extern decltype(&RefusedOpenProcess) const refused_open_process
    __asm__(MDS_REFUSED(OpenProcess, 12));
extern decltype(&RefusedTerminateProcess) const refused_terminate_process
    __asm__(MDS_REFUSED(TerminateProcess, 8));
extern decltype(&RefusedGetExitCodeProcess) const refused_get_exit_code_process
    __asm__(MDS_REFUSED(GetExitCodeProcess, 8));
extern decltype(&RefusedPeekNamedPipe) const refused_peek_named_pipe
    __asm__(MDS_REFUSED(PeekNamedPipe, 24));

const decltype(&RefusedSuspendThread) refused_suspend_thread =
    &RefusedSuspendThread;
const decltype(&RefusedGetThreadContext) refused_get_thread_context =
    &RefusedGetThreadContext;
const decltype(&RefusedSetThreadContext) refused_set_thread_context =
    &RefusedSetThreadContext;
const decltype(&RefusedSetProcessAffinityMask)
    refused_set_process_affinity_mask = &RefusedSetProcessAffinityMask;
const decltype(&RefusedOpenProcess) refused_open_process = &RefusedOpenProcess;
const decltype(&RefusedTerminateProcess) refused_terminate_process =
    &RefusedTerminateProcess;
const decltype(&RefusedGetExitCodeProcess) refused_get_exit_code_process =
    &RefusedGetExitCodeProcess;
const decltype(&RefusedPeekNamedPipe) refused_peek_named_pipe =
    &RefusedPeekNamedPipe;
}  // extern "C"
