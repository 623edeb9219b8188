/*
 * Forks a child, moves it into a new network namespace, runs the given body there and carries the
 * verdict back over a pipe. The child sends one outcome letter followed by the text and closes its
 * end; the parent reads until that close or the deadline, reaps the child and rebuilds the
 * verdict. A time-out, an empty report, an unknown letter or an abnormal exit becomes a failed
 * verdict.
 */
#include "tests/faults/namespace_child.h"

#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/scoped_fd.h"

namespace faults {
namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Returns the target of the ns/net link, which identifies the namespace, so two processes share
// one when the strings are equal; empty when the link cannot be read.
std::string NetworkNamespaceOf(const std::string& pid) {
  char link[256];
  const std::string path = "/proc/" + pid + "/ns/net";
  const ssize_t length = readlink(path.c_str(), link, sizeof(link) - 1);
  return length > 0 ? std::string(link, static_cast<size_t>(length)) : "";
}

// A new namespace starts with its loopback down.
bool BringLoopbackUp(std::string* why) {
  ScopedFd control(socket(AF_INET, SOCK_DGRAM, 0));
  if (!control.valid()) {
    *why = ErrnoText("socket for interface control", errno);
    return false;
  }
  ifreq request = {};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The flags are read first and IFF_UP is added to them, because SIOCSIFFLAGS sets the whole set
  // at once.
  if (ioctl(control.get(), SIOCGIFFLAGS, &request) != 0) {
    *why = ErrnoText("reading the flags of lo", errno);
    return false;
  }
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  if (ioctl(control.get(), SIOCSIFFLAGS, &request) != 0) {
    *why = ErrnoText("bringing lo up", errno);
    return false;
  }
  return true;
}

// Only EPERM from unshare becomes a skip; its other errors fail. The namespace is checked again
// before lo is touched, and exceptions are caught here so that they do not unwind into the child's
// copy of the test framework.
Verdict EnterAndRun(const std::function<Verdict()>& body) {
  if (unshare(CLONE_NEWNET) != 0) {
    const int error = errno;
    if (error == EPERM) {
      return Verdict::Skipped(
          "a network namespace of its own needs root (CAP_SYS_ADMIN): " +
          ErrnoText("unshare(CLONE_NEWNET)", error));
    }
    return Verdict::Failed(ErrnoText("unshare(CLONE_NEWNET)", error));
  }
  std::string why;
  if (!InPrivateNetwork(&why) || !BringLoopbackUp(&why)) {
    return Verdict::Failed(why);
  }
  try {
    return body();
  } catch (const std::exception& e) {
    return Verdict::Failed(std::string("exception: ") + e.what());
  } catch (...) {
    return Verdict::Failed("unknown exception");
  }
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Reads until the child closes its end; false when the deadline comes first.
bool ReadUntilClosed(int fd, Clock::time_point deadline, std::string* bytes) {
  for (;;) {
    // Worked out anew on each pass, so interrupted polls and partial reads do not extend the
    // deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd = {fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[512];
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the write end is closed; a read error also ends the report, and the caller judges
    // what has arrived.
    if (n <= 0) return true;
    bytes->append(chunk, static_cast<size_t>(n));
  }
}

std::string ExitText(int status) {
  if (WIFEXITED(status)) {
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return std::string("signal ") + strsignal(WTERMSIG(status));
  }
  return "wait status " + std::to_string(status);
}

}  // namespace

// An unreadable link counts as not private, so true is returned only when both namespaces were
// read and differ.
bool InPrivateNetwork(std::string* why) {
  const std::string own = NetworkNamespaceOf("self");
  const std::string parent = NetworkNamespaceOf(std::to_string(getppid()));
  if (own.empty() || parent.empty()) {
    *why = "cannot read the network namespaces of this process and its parent";
    return false;
  }
  if (own == parent) {
    *why = "refusing: still in the parent's network namespace " + own;
    return false;
  }
  return true;
}

Verdict RunInPrivateNetwork(const std::function<Verdict()>& body,
                            int64_t timeout_ms) {
  int ends[2];
  // Close-on-exec, so no program the child starts holds the pipe open.
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return Verdict::Failed(ErrnoText("pipe", errno));
  }
  ScopedFd read_end(ends[0]);
  ScopedFd write_end(ends[1]);
  // Buffered output would otherwise be written twice, once by each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return Verdict::Failed(ErrnoText("fork", errno));
  if (child == 0) {
    read_end.Reset();
    const Verdict verdict = EnterAndRun(body);
    // The outcome letter goes first: a pass with the text "pid 42" is sent as "Ppid 42".
    WriteAll(write_end.get(),
             static_cast<char>(verdict.outcome) + verdict.text);
    write_end.Reset();
    std::fflush(nullptr);
    // Leaves the test framework's exit handlers to the parent.
    _exit(0);
  }
  // The parent's copy of the write end must be closed before reading, or the pipe would never
  // report end of file.
  write_end.Reset();
  std::string report;
  const bool finished = ReadUntilClosed(
      read_end.get(), Clock::now() + std::chrono::milliseconds(timeout_ms),
      &report);
  // Killed before waitpid, which would otherwise block for as long as the body runs.
  if (!finished) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished) {
    return Verdict::Failed("the child did not finish within " +
                           std::to_string(timeout_ms) + " ms; killed");
  }
  if (report.empty()) {
    return Verdict::Failed("the child ended without a verdict: " +
                           ExitText(status));
  }
  Verdict verdict;
  verdict.text = report.substr(1);
  switch (report[0]) {
    case Verdict::kPassed:
    case Verdict::kSkipped:
    case Verdict::kFailed:
      verdict.outcome = static_cast<Verdict::Outcome>(report[0]);
      break;
    default:
      return Verdict::Failed("unreadable verdict: " + report);
  }
  // A verdict stands only if the child also exited with status 0; otherwise even a pass becomes a
  // failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Verdict::Failed(verdict.text + " (then the child ended with " +
                           ExitText(status) + ")");
  }
  return verdict;
}

}  // namespace faults
