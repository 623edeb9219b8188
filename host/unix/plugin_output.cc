/*
 * Diverts descriptor 1 into a pipe so that text printed there can be read back line by line, while
 * a duplicate keeps the real output reachable through out_. Stop ends the diversion and collects
 * what remains.
 */
#include "host/plugin_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

void LineBufferStandardOutput() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

PluginOutput::PluginOutput() {
  // Text already buffered must leave before descriptor 1 changes its target.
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

void PluginOutput::Stop() {
  if (read_fd_ < 0) return;
  // Closing the last writing end lets the thread read to the end.
  std::fflush(stdout);
  // Replaces the pipe's writing end, so it must precede the join, which waits for the reader to
  // meet the end.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  if (reader_.joinable()) reader_.join();
  Drain();
  close(read_fd_);
  read_fd_ = -1;
}

int PluginOutput::ReadSome(char* buffer, int size) {
  for (;;) {
    const ssize_t got = read(read_fd_, buffer, static_cast<size_t>(size));
    if (got > 0) return static_cast<int>(got);
    if (got < 0 && errno == EINTR) continue;
    // 0 means nothing to read for now, -1 the end or an error.
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
  }
}

void PluginOutput::ReadLines() {
  for (;;) {
    pollfd ready = {read_fd_, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) break;
    // Locked only after the wait, so an idle pipe does not hold the mutex.
    std::lock_guard<std::mutex> hold(mutex_);
    if (!ReadAvailable()) break;
  }
}
