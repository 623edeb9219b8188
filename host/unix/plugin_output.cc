#include "host/plugin_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

void LineBufferStandardOutput() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

PluginOutput::PluginOutput() {
  std::fflush(stdout);
  saved_fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_fd_ < 0) return;
  out_ = fdopen(saved_fd_, "w");
  if (out_ == nullptr) {
    close(saved_fd_);
    saved_fd_ = -1;
    return;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0 || dup2(pipe_fds[1], STDOUT_FILENO) < 0) {
    // No capture: the plug-in's lines go to standard error instead.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return;
  }
  close(pipe_fds[1]);  // descriptor 1 is now the only writing end
  read_fd_ = pipe_fds[0];
  fcntl(read_fd_, F_SETFL, O_NONBLOCK);
  LineBufferStandardOutput();
}

void PluginOutput::RestoreStandardOutput() { dup2(saved_fd_, STDOUT_FILENO); }

void PluginOutput::Start(std::function<void(const std::string&)> on_line) {
  if (read_fd_ < 0 || reader_.joinable()) return;
  on_line_ = std::move(on_line);
  reader_ = std::thread(&PluginOutput::ReadLines, this);
}

void PluginOutput::Stop() {
  if (read_fd_ < 0) return;
  // Closing the last writing end lets the thread read to the end.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  if (reader_.joinable()) reader_.join();
  Drain();
  close(read_fd_);
  read_fd_ = -1;
}

void PluginOutput::Drain() {
  if (read_fd_ < 0 || !on_line_) return;
  std::lock_guard<std::mutex> hold(mutex_);
  ReadAvailable();
}

bool PluginOutput::ReadAvailable() {
  char buffer[4096];
  bool open = true;
  for (;;) {
    ssize_t got = read(read_fd_, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      break;
    }
    pending_.append(buffer, static_cast<size_t>(got));
  }
  for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    on_line_(pending_.substr(0, end));
    pending_.erase(0, end + 1);
  }
  if (!open && !pending_.empty()) {
    on_line_(pending_);
    pending_.clear();
  }
  return open;
}

void PluginOutput::ReadLines() {
  for (;;) {
    pollfd ready = {read_fd_, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) break;
    std::lock_guard<std::mutex> hold(mutex_);
    if (!ReadAvailable()) break;
  }
}
