// The library's entry on Windows: load and unload.
//
// A FreeLibrary (DLL_PROCESS_DETACH with no reserved pointer; the process's
// end has one) gives back what the statically linked runtimes took at load,
// or every reload would keep it:
// - libstdc++'s emergency pool for exceptions thrown when the heap runs out;
// - the thread runtime's record of the unloading thread (the frame
//   registration at load calls into the runtime), with an event and a thread
//   handle, and that thread's thread-local values: the module's TLS callbacks
//   run with a thread's detach, as if the thread ended;
// - the thread runtime's TLS slot, one of the process's 1088, or the 1089th
//   load would abort the host. It is the slot that holds the unloading
//   thread's record, found before the record goes.
// Other host threads that called into the library keep their records (two
// handles each) until they end.
#include <pthread.h>
#include <windows.h>

#include <cstdint>

namespace __gnu_cxx {
// libstdc++'s release of its emergency pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

// Slots 0-63 and the 1024 of the expansion.
constexpr DWORD kTlsSlots = 64 + 1024;
// The thread record's cleanup list lies this close to the record's start.
constexpr uintptr_t kCleanupOffsetLimit = 64;

// The TLS slot whose value is the calling thread's record in the thread
// runtime; TLS_OUT_OF_INDEXES when none is found.
DWORD ThreadRuntimeSlot() {
  const uintptr_t cleanup = reinterpret_cast<uintptr_t>(pthread_getclean());
  if (cleanup == 0) return TLS_OUT_OF_INDEXES;
  for (DWORD slot = 0; slot < kTlsSlots; ++slot) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(TlsGetValue(slot));
    if (value != 0 && value <= cleanup &&
        cleanup - value < kCleanupOffsetLimit) {
      return slot;
    }
  }
  return TLS_OUT_OF_INDEXES;
}

void DetachCurrentThread(HINSTANCE instance) {
  const char* base = reinterpret_cast<const char*>(instance);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0) return;
  const auto* tls =
      reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* callbacks =
      reinterpret_cast<const PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks);
  for (; callbacks != nullptr && *callbacks != nullptr; ++callbacks) {
    (*callbacks)(instance, DLL_THREAD_DETACH, nullptr);
  }
}

void GiveBackRuntimes(HINSTANCE instance) {
  const DWORD slot = ThreadRuntimeSlot();
  DetachCurrentThread(instance);
  if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
  __gnu_cxx::__freeres();
}

}  // namespace

// The library wants no per-thread attach and detach notifications.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    GiveBackRuntimes(instance);
  }
  return TRUE;
}
