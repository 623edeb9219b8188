// mingw's signal.h leaves sigset_t, which the header names, to sys/types.h.
// clang-format off
#include <sys/types.h>
#include "tools/stop_signal.h"
// clang-format on

#include <windows.h>

#include <atomic>

namespace {

// A console control handler gets no context, so the one event it sets lives
// here; one StopSignal per program, as on Linux.
std::atomic<HANDLE> stop_event{nullptr};

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT &&
      type != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  HANDLE event = stop_event.load();
  if (event != nullptr) SetEvent(event);
  return TRUE;
}

}  // namespace

// Ctrl-C, Ctrl-Break and closing the console all read as SIGINT.
StopSignal::StopSignal() {
  stop_event.store(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

StopSignal::~StopSignal() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  HANDLE event = stop_event.exchange(nullptr);
  if (event != nullptr) CloseHandle(event);
}

bool StopSignal::Wait(int32_t timeout_ms) {
  if (received_ != 0) return true;
  if (timeout_ms < 0) timeout_ms = 0;
  HANDLE event = stop_event.load();
  if (event != nullptr &&
      WaitForSingleObject(event, static_cast<DWORD>(timeout_ms)) ==
          WAIT_OBJECT_0) {
    received_ = SIGINT;
  }
  return received_ != 0;
}
