#include "host/plugin_output.h"

PluginOutput::~PluginOutput() {
  Stop();
  if (out_ == nullptr) return;
  std::fflush(stdout);
  std::fflush(out_);
  // Descriptor 1 stays on standard error: the plug-in's runtime may write
  // its last line at the process's end, and the JSON lines must stay whole.
  std::fclose(out_);
}

void PluginOutput::Start(std::function<void(const std::string&)> on_line) {
  if (read_fd_ < 0 || reader_.joinable()) return;
  on_line_ = std::move(on_line);
  reader_ = std::thread(&PluginOutput::ReadLines, this);
}

void PluginOutput::Drain() {
  if (read_fd_ < 0 || !on_line_) return;
  std::lock_guard<std::mutex> hold(mutex_);
  ReadAvailable();
}

bool PluginOutput::ReadAvailable() {
  char buffer[4096];
  int got = 0;
  while ((got = ReadSome(buffer, sizeof(buffer))) > 0) {
    pending_.append(buffer, static_cast<size_t>(got));
  }
  // At the pipe's end an unfinished line goes out too; otherwise it waits in pending_. The
  // callback runs under mutex_, so it must not call Drain.
  HandOnLines(got < 0);
  return got == 0;
}

void PluginOutput::HandOnLines(bool at_end) {
  for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    on_line_(pending_.substr(0, end));
    pending_.erase(0, end + 1);
  }
  if (at_end && !pending_.empty()) {
    on_line_(pending_);
    pending_.clear();
  }
}
