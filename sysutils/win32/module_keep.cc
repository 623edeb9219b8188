#include "sysutils/module_keep.h"

#include <windows.h>

namespace SysUtils {
namespace {

// Enough for the two calls the thread makes.
constexpr SIZE_T kLetGoStack = 64 * 1024;
// Time for the thread that destroyed the keep to leave the module's code
// before the unload that the last reference may bring.
constexpr DWORD kLetGoGraceMs = 50;

DWORD WINAPI LetGo(void* module) {
  Sleep(kLetGoGraceMs);
  // Never returns into the module, which this may unload.
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

}  // namespace

ModuleKeep::ModuleKeep() : module_(nullptr) {
  HMODULE module = nullptr;
  // Counts as one more load of the module that holds this code.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCSTR>(&LetGo), &module)) {
    module_ = module;
  }
}

ModuleKeep::~ModuleKeep() {
  if (module_ == nullptr) return;
  // This reference may be the module's last: the caller still runs in the
  // module, so a thread of its own lets go once the caller has left.
  HANDLE thread = CreateThread(nullptr, kLetGoStack, &LetGo, module_,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // Without that thread the module stays loaded, which is safe.
  if (thread != nullptr) CloseHandle(thread);
}

}  // namespace SysUtils
