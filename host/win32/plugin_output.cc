#include "host/plugin_output.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// An anonymous pipe cannot be polled: the thread looks this often.
constexpr DWORD kLookMs = 10;

}  // namespace

// The DLL prints through the same C runtime (msvcrt), so descriptor 1 is its
// standard output as well. Unbuffered, since msvcrt buffers a pipe whole even
// when asked for lines.
void LineBufferStandardOutput() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

PluginOutput::PluginOutput() {
  std::fflush(stdout);
  saved_fd_ = _dup(_fileno(stdout));
  if (saved_fd_ < 0) return;
  out_ = _fdopen(saved_fd_, "w");
  if (out_ == nullptr) {
    _close(saved_fd_);
    saved_fd_ = -1;
    return;
  }
  int pipe_fds[2];
  if (_pipe(pipe_fds, 65536, _O_BINARY | _O_NOINHERIT) != 0) {
    // No capture: the plug-in's lines go to standard error instead.
    _dup2(_fileno(stderr), _fileno(stdout));
    LineBufferStandardOutput();
    return;
  }
  if (_dup2(pipe_fds[1], _fileno(stdout)) != 0) {
    _close(pipe_fds[0]);
    _close(pipe_fds[1]);
    _dup2(_fileno(stderr), _fileno(stdout));
    LineBufferStandardOutput();
    return;
  }
  _close(pipe_fds[1]);  // descriptor 1 is now the only writing end
  read_fd_ = pipe_fds[0];
  LineBufferStandardOutput();
}

void PluginOutput::Stop() {
  if (read_fd_ < 0) return;
  // Closing the last writing end lets the thread read to the end.
  std::fflush(stdout);
  _dup2(_fileno(stderr), _fileno(stdout));
  if (reader_.joinable()) reader_.join();
  Drain();
  _close(read_fd_);
  read_fd_ = -1;
}

int PluginOutput::ReadSome(char* buffer, int size) {
  DWORD available = 0;
  if (!PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(read_fd_)),
                     nullptr, 0, nullptr, &available, nullptr)) {
    return -1;  // every writing end is closed
  }
  if (available == 0) return 0;
  const unsigned wanted = available < static_cast<DWORD>(size)
                              ? static_cast<unsigned>(available)
                              : static_cast<unsigned>(size);
  const int got = _read(read_fd_, buffer, wanted);
  return got > 0 ? got : -1;
}

void PluginOutput::ReadLines() {
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (!ReadAvailable()) break;
    }
    Sleep(kLookMs);
  }
}
