// A substitute server in a child process, so that the benchmark process
// holds nothing but the receiver under test while its idle cost is taken.
// Owned by the benchmark's main thread.
#ifndef BENCH_SERVER_PROCESS_H_
#define BENCH_SERVER_PROCESS_H_

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "tools/scoped_fd.h"

class ServerProcess {
 public:
  ServerProcess() = default;
  // Stops the child.
  ~ServerProcess();

  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Forks the child, which serves a quiet loopback server until Stop.
  // REQUIRES: no other thread in this process yet (fork copies only one).
  bool Start(std::string* error);
  uint16_t port() const { return port_; }
  // Tells the child to end (by closing its control pipe) and reaps it.
  void Stop();

 private:
  pid_t child_ = -1;
  ScopedFd control_;  // the child ends when this closes
  uint16_t port_ = 0;
};

#endif  // BENCH_SERVER_PROCESS_H_
