#include "sysutils/module_keep.h"

#include <windows.h>

#include <new>

namespace SysUtils {
namespace {

// Enough for the few calls the thread makes.
constexpr SIZE_T kLetGoStack = 64 * 1024;
// Time for the thread that destroyed the keep to leave the module's code
// before the unload that the last reference may bring.
constexpr DWORD kLetGoGraceMs = 50;

// What the let-go thread waits on; the thread owns it once it runs.
struct LetGoOrder {
  HMODULE module;
  HANDLE ready;  // set once the thread waits
  HANDLE go;     // set by the keep's destruction
};

DWORD WINAPI LetGo(void* data) {
  LetGoOrder* order = static_cast<LetGoOrder*>(data);
  SetEvent(order->ready);
  WaitForSingleObject(order->go, INFINITE);
  const HMODULE module = order->module;
  CloseHandle(order->go);
  delete order;
  Sleep(kLetGoGraceMs);
  // Never returns into the module, which this may unload.
  FreeLibraryAndExitThread(module, 0);
}

}  // namespace

// The let-go thread is started and waiting before the keep is handed out: a
// thread that first starts as the host ends its process (right after a
// release) can bring wine down.
ModuleKeep::ModuleKeep() : let_go_(nullptr) {
  HMODULE module = nullptr;
  // Counts as one more load of the module that holds this code.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(&LetGo), &module)) {
    return;
  }
  auto* order = new (std::nothrow) LetGoOrder{module, nullptr, nullptr};
  if (order != nullptr) {
    order->ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    order->go = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  HANDLE thread = nullptr;
  if (order != nullptr && order->ready != nullptr && order->go != nullptr) {
    thread = CreateThread(nullptr, kLetGoStack, &LetGo, order,
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  }
  if (thread == nullptr) {
    // No way to let go safely later: the module stays loaded, which is safe.
    if (order != nullptr) {
      if (order->ready != nullptr) CloseHandle(order->ready);
      if (order->go != nullptr) CloseHandle(order->go);
      delete order;
    }
    return;
  }
  WaitForSingleObject(order->ready, INFINITE);
  CloseHandle(order->ready);
  CloseHandle(thread);
  let_go_ = order->go;
}

ModuleKeep::~ModuleKeep() {
  if (let_go_ != nullptr) SetEvent(static_cast<HANDLE>(let_go_));
}

}  // namespace SysUtils
