#include "host/plugin_output.h"

#include <fcntl.h>
#include <io.h>

// The DLL prints through the same C runtime (msvcrt), so descriptor 1 is its
// standard output as well. Its lines are not captured here: they go to
// standard error, unbuffered, so the program's own output stays pure.
void LineBufferStandardOutput() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

PluginOutput::PluginOutput() {
  std::fflush(stdout);
  saved_fd_ = _dup(_fileno(stdout));
  if (saved_fd_ < 0) return;
  out_ = _fdopen(saved_fd_, "w");
  if (out_ == nullptr || _dup2(_fileno(stderr), _fileno(stdout)) != 0) {
    if (out_ != nullptr) {
      std::fclose(out_);  // closes saved_fd_ too
    } else {
      _close(saved_fd_);
    }
    out_ = nullptr;
    saved_fd_ = -1;
    return;
  }
  LineBufferStandardOutput();
}

void PluginOutput::RestoreStandardOutput() {
  _dup2(saved_fd_, _fileno(stdout));
}

void PluginOutput::Start(std::function<void(const std::string&)> on_line) {
  on_line_ = std::move(on_line);
}

void PluginOutput::Drain() {}

void PluginOutput::Stop() {}

bool PluginOutput::ReadAvailable() { return false; }

void PluginOutput::ReadLines() {}
