// The library's load-time entry on Windows.
#include <windows.h>

// The library wants no per-thread attach and detach notifications; loading
// does nothing else.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
