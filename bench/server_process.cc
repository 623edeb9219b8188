/*
 * Runs the substitute server in a forked child and ties its life to a pipe. The child sends its
 * port through one pipe, then blocks on the other until the parent's end closes, which also
 * happens if the parent dies. Start returns only once the port has arrived, so the server is
 * already listening for its caller.
 */
#include "bench/server_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "server/substitute_server.h"

namespace {

// The child's whole life: serve until the control pipe closes.
int ServeUntilClosed(int port_out, int control_in) {
  SubstituteServer server{SubstituteServerOptions()};
  std::string error;
  uint16_t port = 0;
  if (server.Start(&error)) port = server.port();
  // Port 0 is sent when the server fails to start, so the parent learns of it without waiting.
  if (::write(port_out, &port, sizeof(port)) != sizeof(port) || port == 0) {
    return 1;
  }
  char byte = 0;
  for (;;) {
    const ssize_t got = ::read(control_in, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  server.Stop();
  return 0;
}

}  // namespace

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start(std::string* error) {
  int port_pipe[2];
  int control_pipe[2];
  if (::pipe(port_pipe) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  ScopedFd port_in(port_pipe[0]);
  ScopedFd port_out(port_pipe[1]);
  if (::pipe(control_pipe) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  ScopedFd control_in(control_pipe[0]);
  ScopedFd control_out(control_pipe[1]);
  std::fflush(nullptr);  // the child must not print our buffered output
  const pid_t child = ::fork();
  if (child < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    port_in.Reset();
    // The child must drop its own copy of the write end, or its read would never see the pipe
    // close.
    control_out.Reset();
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(ServeUntilClosed(port_out.get(), control_in.get()));
  }
  child_ = child;
  control_ = std::move(control_out);
  // With the parent's copy closed, a child that dies before writing ends the read below instead of
  // leaving it blocked.
  port_out.Reset();
  uint16_t port = 0;
  if (::read(port_in.get(), &port, sizeof(port)) != sizeof(port) || port == 0) {
    *error = "the server process did not start";
    Stop();
    return false;
  }
  port_ = port;
  return true;
}

void ServerProcess::Stop() {
  // Closing comes before waitpid, which would otherwise wait for a child that has no reason to
  // end.
  control_.Reset();
  if (child_ > 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    // A second Stop, such as the destructor's, then finds nothing to reap.
    child_ = -1;
  }
}
