// The library's entry on Windows: load and unload.
//
// A FreeLibrary (DLL_PROCESS_DETACH with no reserved pointer; the process's
// end has one) gives back what the statically linked runtimes took since
// the load, or every reload would keep it. It is the module's last act: an
// exit handler registered before any constructor runs, so it runs after
// every destructor and after the runtime's own exit work. It gives back
// only what the module recorded taking, never a guess:
// - the thread runtime's record of the unloading thread, with an event and
//   a thread handle, and that thread's thread-local values: the module's
//   TLS callbacks run with a thread's detach, as if the thread ended, and
//   find the record through the runtime's own slot;
// - every TLS slot and every event, semaphore and thread handle the
//   module's code took through its own imports and still holds
//   (recorded_imports.h): the thread runtime's slot, one of the process's
//   1088, the locks the runtime makes once and never destroys (the
//   thread-key lock of the first throw, whose condition holds two
//   semaphores), the handles of lookup helpers that outlived their wait
//   and the runtime's copies of the handles of host threads that called in;
// - libstdc++'s emergency pool for exceptions thrown when the heap runs out;
// - last, every heap block the module's code took and still holds: the
//   thread runtime keeps the records of ended threads for reuse and never
//   frees them, nor the locks it makes at a static lock's first use (the
//   guard of a function's static among them), nor its table of threads.
// The host's slots, handles and blocks are never touched.
#include <windows.h>

#include <cstdlib>

#include "module/win32/recorded_imports.h"

namespace __gnu_cxx {
// libstdc++'s release of its emergency pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

// Set at the detach that a FreeLibrary makes; the process's end leaves all
// to the system, as other threads may have died holding the runtime's locks.
HINSTANCE g_unloading = nullptr;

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

void GiveBackRuntimes() {
  if (g_unloading == nullptr) return;
  DetachCurrentThread(g_unloading);
  __gnu_cxx::__freeres();
  GiveBackRecordedImports();
}

// Among the C initializers, which run before the constructors: exit
// handlers run last registered first, so this one runs last.
int RegisterGiveBack() {
  std::atexit(&GiveBackRuntimes);
  return 0;
}

__attribute__((section(".CRT$XIU"),
               used)) int (*const register_give_back)() = &RegisterGiveBack;

}  // namespace

// The library wants no per-thread attach and detach notifications.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    g_unloading = instance;
  }
  return TRUE;
}
