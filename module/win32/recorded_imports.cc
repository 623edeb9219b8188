#include "module/win32/recorded_imports.h"

#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "module/win32/crt_heap.h"
#include "module/win32/module_ledger.h"

// The symbols of one import as ld --wrap=IMPORT names them: the module's
// references to __imp_ symbols resolve to the wrap pointer, and the real
// pointer is the import's own entry. Only the i686 names carry the leading
// underscore and the stdcall decoration (__imp__TlsAlloc@0, on x86_64
// __imp_TlsAlloc).
// The C runtime's imports (cdecl) carry no decoration on either width.
#if defined(__i386__)
#define MDS_WRAPPED(name, bytes) "___wrap__imp__" #name "@" #bytes
#define MDS_REAL(name, bytes) "___real__imp__" #name "@" #bytes
#define MDS_WRAPPED_C(name) "___wrap__imp__" #name
#define MDS_REAL_C(name) "___real__imp__" #name
#else
#define MDS_WRAPPED(name, bytes) "__wrap___imp_" #name
#define MDS_REAL(name, bytes) "__real___imp_" #name
#define MDS_WRAPPED_C(name) "__wrap___imp_" #name
#define MDS_REAL_C(name) "__real___imp_" #name
#endif

namespace {

using TlsAllocFn = DWORD(WINAPI*)();
using TlsFreeFn = BOOL(WINAPI*)(DWORD);
using CreateEventFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, BOOL,
                                      LPCSTR);
using CreateSemaphoreFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG,
                                          LPCSTR);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);
using DuplicateHandleFn = BOOL(WINAPI*)(HANDLE, HANDLE, HANDLE, LPHANDLE, DWORD,
                                        BOOL, DWORD);
using ThreadStart = unsigned(__stdcall*)(void*);
using BeginThreadFn = uintptr_t(__cdecl*)(void*, unsigned, ThreadStart, void*,
                                          unsigned, unsigned*);

}  // namespace

extern "C" {
extern const TlsAllocFn real_tls_alloc __asm__(MDS_REAL(TlsAlloc, 0));
extern const TlsFreeFn real_tls_free __asm__(MDS_REAL(TlsFree, 4));
extern const CreateEventFn real_create_event __asm__(MDS_REAL(CreateEventA,
                                                              16));
extern const CreateSemaphoreFn real_create_semaphore __asm__(
    MDS_REAL(CreateSemaphoreA, 16));
extern const CloseHandleFn real_close_handle __asm__(MDS_REAL(CloseHandle, 4));
extern const DuplicateHandleFn real_duplicate_handle __asm__(
    MDS_REAL(DuplicateHandle, 28));
extern const BeginThreadFn real_begin_thread __asm__(
    MDS_REAL_C(_beginthreadex));
}  // extern "C"

namespace {

ModuleLedger g_slots;
ModuleLedger g_handles;
ModuleLedger g_blocks;

uintptr_t Key(const void* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

// Like a handle, a block the ledger could not record is given back again.
void* RecordedBlock(void* block) {
  if (block == nullptr || g_blocks.Record(Key(block))) return block;
  __real_free(block);
  errno = ENOMEM;
  return nullptr;
}

// A handle the ledger could not record is closed again: the caller sees the
// failure the system reports when it has no memory.
HANDLE Recorded(HANDLE handle) {
  if (handle == nullptr) return handle;
  const DWORD error = GetLastError();  // ERROR_ALREADY_EXISTS matters
  if (g_handles.Record(Key(handle))) {
    SetLastError(error);
    return handle;
  }
  real_close_handle(handle);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// A place in the handle ledger, kept before the call that makes a handle,
// so that recording the handle needs no memory once it exists. Its key is
// odd, as no handle is, and unique while its frame lives. One call's.
class HandlePlace {
 public:
  HandlePlace() : key_(Key(this) | 1), kept_(g_handles.Record(key_)) {}
  ~HandlePlace() {
    if (kept_) g_handles.Forget(key_);
  }
  HandlePlace(const HandlePlace&) = delete;
  HandlePlace& operator=(const HandlePlace&) = delete;

  bool kept() const { return kept_; }
  // REQUIRES: kept().
  void Fill(HANDLE handle) {
    g_handles.Replace(key_, Key(handle));
    kept_ = false;
  }

 private:
  const uintptr_t key_;
  bool kept_;
};

DWORD WINAPI RecordedTlsAlloc() {
  const DWORD slot = real_tls_alloc();
  if (slot == TLS_OUT_OF_INDEXES || g_slots.Record(slot)) return slot;
  real_tls_free(slot);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI RecordedTlsFree(DWORD slot) {
  if (!g_slots.Forget(slot)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return real_tls_free(slot);
}

HANDLE WINAPI RecordedCreateEvent(LPSECURITY_ATTRIBUTES attributes,
                                  BOOL manual_reset, BOOL initial_state,
                                  LPCSTR name) {
  return Recorded(
      real_create_event(attributes, manual_reset, initial_state, name));
}

HANDLE WINAPI RecordedCreateSemaphore(LPSECURITY_ATTRIBUTES attributes,
                                      LONG initial_count, LONG maximum_count,
                                      LPCSTR name) {
  return Recorded(
      real_create_semaphore(attributes, initial_count, maximum_count, name));
}

// Forgotten before it is closed: until then no other call can be handed
// the same value.
BOOL WINAPI RecordedCloseHandle(HANDLE handle) {
  g_handles.Forget(Key(handle));
  return real_close_handle(handle);
}

// A duplicate made in this process is the module's to close: the thread
// runtime keeps one of each thread it did not start, closed only at the end
// of its record, and the module is never told when such a thread ends. With
// no memory to record it, the call fails and leaves the source open.
BOOL WINAPI RecordedDuplicateHandle(HANDLE source_process, HANDLE source,
                                    HANDLE target_process, LPHANDLE target,
                                    DWORD access, BOOL inherit, DWORD options) {
  const bool own = target_process == GetCurrentProcess() && target != nullptr;
  HandlePlace place;
  if (own && !place.kept()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  // Closed by the call, whatever it returns.
  if ((options & DUPLICATE_CLOSE_SOURCE) != 0 &&
      source_process == GetCurrentProcess()) {
    g_handles.Forget(Key(source));
  }
  const BOOL made = real_duplicate_handle(
      source_process, source, target_process, target, access, inherit, options);
  if (made && own) place.Fill(*target);
  return made;
}

// A thread the module starts: its handle stays open until the starter joins
// or lets go of it, which a thread that lingers past the module never is.
// Started suspended, so that it cannot end and close its own handle before
// the handle is recorded. The module's last unload may run on such a thread
// (a lookup's helper letting go of the module), which then closes its own
// handle: the thread runs on, past its last use of it.
uintptr_t __cdecl RecordedBeginThread(void* security, unsigned stack_size,
                                      ThreadStart start, void* argument,
                                      unsigned flags, unsigned* thread_id) {
  HandlePlace place;
  if (!place.kept()) {
    errno = EAGAIN;  // as the runtime reports a thread it cannot make
    return 0;
  }
  const uintptr_t thread =
      real_begin_thread(security, stack_size, start, argument,
                        flags | CREATE_SUSPENDED, thread_id);
  if (thread == 0) return 0;
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  place.Fill(handle);
  if ((flags & CREATE_SUSPENDED) == 0) ResumeThread(handle);
  return thread;
}

void FreeBlock(uintptr_t block) { __real_free(reinterpret_cast<void*>(block)); }

void FreeSlot(uintptr_t slot) { real_tls_free(static_cast<DWORD>(slot)); }

void CloseRecordedHandle(uintptr_t handle) {
  real_close_handle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace

extern "C" {
extern const TlsAllocFn wrapped_tls_alloc __asm__(MDS_WRAPPED(TlsAlloc, 0));
extern const TlsFreeFn wrapped_tls_free __asm__(MDS_WRAPPED(TlsFree, 4));
extern const CreateEventFn wrapped_create_event __asm__(
    MDS_WRAPPED(CreateEventA, 16));
extern const CreateSemaphoreFn wrapped_create_semaphore __asm__(
    MDS_WRAPPED(CreateSemaphoreA, 16));
extern const CloseHandleFn wrapped_close_handle __asm__(MDS_WRAPPED(CloseHandle,
                                                                    4));
extern const DuplicateHandleFn wrapped_duplicate_handle __asm__(
    MDS_WRAPPED(DuplicateHandle, 28));
extern const BeginThreadFn wrapped_begin_thread __asm__(
    MDS_WRAPPED_C(_beginthreadex));

const TlsAllocFn wrapped_tls_alloc = &RecordedTlsAlloc;
const TlsFreeFn wrapped_tls_free = &RecordedTlsFree;
const CreateEventFn wrapped_create_event = &RecordedCreateEvent;
const CreateSemaphoreFn wrapped_create_semaphore = &RecordedCreateSemaphore;
const CloseHandleFn wrapped_close_handle = &RecordedCloseHandle;
const DuplicateHandleFn wrapped_duplicate_handle = &RecordedDuplicateHandle;
const BeginThreadFn wrapped_begin_thread = &RecordedBeginThread;
}  // extern "C"

// The heap's calls, by their own names: the module's code calls the C
// runtime's heap through the import library's jumps, never through the
// import entries.
extern "C" {

void* __wrap_malloc(size_t size) { return RecordedBlock(__real_malloc(size)); }

void* __wrap_calloc(size_t count, size_t size) {
  return RecordedBlock(__real_calloc(count, size));
}

char* __wrap__strdup(const char* text) {
  return static_cast<char*>(RecordedBlock(__real__strdup(text)));
}

// The module's free frees only a block it took.
void __wrap_free(void* block) {
  if (block != nullptr && g_blocks.Forget(Key(block))) __real_free(block);
}

void* __wrap_realloc(void* block, size_t size) {
  if (block == nullptr) return __wrap_malloc(size);
  if (size == 0) {  // the runtime frees the block
    __wrap_free(block);
    return nullptr;
  }
  // Kept under a value no allocation can be handed while the block moves.
  if (!g_blocks.Replace(Key(block), Key(block) | 1)) {
    errno = EINVAL;
    return nullptr;
  }
  void* moved = __real_realloc(block, size);
  g_blocks.Replace(Key(block) | 1, Key(moved == nullptr ? block : moved));
  return moved;
}

}  // extern "C"

void GiveBackRecordedImports() {
  g_handles.TakeAll(&CloseRecordedHandle);
  g_slots.TakeAll(&FreeSlot);
  g_blocks.TakeAll(&FreeBlock);
}
