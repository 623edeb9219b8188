#include "sysutils/trace_limiter.h"

namespace SysUtils {

TraceLimiter::TraceLimiter(size_t kinds) : windows_(kinds) {}

int64_t TraceLimiter::CloseIfOver(Window* window, uint64_t now_ms) {
  if (!window->open || now_ms - window->began_ms < kIntervalMs) return 0;
  const int64_t held_back = window->held_back;
  *window = Window();
  return held_back;
}

bool TraceLimiter::Admit(size_t kind, uint64_t now_ms, int64_t* held_back) {
  *held_back = 0;
  if (kind >= windows_.size()) return false;
  Window& window = windows_[kind];
  *held_back = CloseIfOver(&window, now_ms);
  if (!window.open) {
    window.open = true;
    window.began_ms = now_ms;
  }
  if (window.written < kFirstPerInterval) {
    ++window.written;
    return true;
  }
  ++window.held_back;
  return false;
}

void TraceLimiter::Expire(uint64_t now_ms, std::vector<int64_t>* held_back) {
  held_back->assign(windows_.size(), 0);
  for (size_t kind = 0; kind < windows_.size(); ++kind) {
    (*held_back)[kind] = CloseIfOver(&windows_[kind], now_ms);
  }
}

}  // namespace SysUtils
