// Runs a program with arguments as a child process and collects its standard
// output, standard error and exit status, for tests of the tool programs.
// One thread.
#ifndef TOOLS_CHILD_PROCESS_H_
#define TOOLS_CHILD_PROCESS_H_

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scoped_fd.h"

class ChildProcess {
 public:
  ~ChildProcess();

  // env: extra "NAME=VALUE" entries on top of this process's environment.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {});
  // Reads until standard output holds `text` or the deadline passes.
  bool WaitForOutput(const std::string& text, int32_t timeout_ms);
  void Signal(int signal_number);
  // Reads both streams to their end and reaps the child; the exit status,
  // or -1 when it did not end by itself in time (it is then killed).
  int Finish(int32_t timeout_ms);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  std::vector<std::string> OutLines() const;

 private:
  // One poll and read of both pipes; false when both are at their end.
  bool ReadSome(int32_t timeout_ms);

  pid_t pid_ = -1;
  ScopedFd out_fd_;
  ScopedFd err_fd_;
  std::string out_;
  std::string err_;
};

#endif  // TOOLS_CHILD_PROCESS_H_
