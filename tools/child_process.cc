/*
 * Runs a child whose standard output and error go into two pipes, of which this process keeps the
 * read ends. ReadSome moves bytes from the pipes into out_ and err_; WaitForOutput and Finish call
 * it in a loop until their deadline. A pid_ above 0 means a child that has not been reaped yet,
 * and only then do Signal and the destructor act on it.
 */
#include "tools/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tools/deadline.h"

extern char** environ;

namespace {

using Clock = DeadlineClock;

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::Start(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC closes the original descriptors in the child; the copies made by dup2 below lack the
  // flag and stay open as its streams 1 and 2.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The test may block these signals; the child must get them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  // The extra entries go in front of the inherited ones, so a lookup that takes the first match
  // finds the extra value when a name occurs twice.
  std::vector<std::string> variables = env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    variables.push_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(&variable[0]);
  envp.push_back(nullptr);

  int failed = posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                           argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // A pipe reports its end only when no write end is open, so keeping these would make Finish read
  // until its deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_.Reset(out_pipe[0]);
  err_fd_.Reset(err_pipe[0]);
  // After a failed spawn the value of pid_ is unspecified, and it must not be used for a later
  // kill.
  if (failed != 0) pid_ = -1;
  return failed == 0;
}

bool ChildProcess::ReadSome(int32_t timeout_ms) {
  pollfd fds[2] = {{out_fd_.get(), POLLIN, 0}, {err_fd_.get(), POLLIN, 0}};
  if (!out_fd_.valid() && !err_fd_.valid()) return false;
  // A timeout or an interrupted poll also returns true, since the streams are still open; the
  // caller's deadline ends its loop.
  if (poll(fds, 2, timeout_ms) <= 0) return true;
  ScopedFd* fd_of[2] = {&out_fd_, &err_fd_};
  std::string* text_of[2] = {&out_, &err_};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].revents == 0) continue;
    char buffer[4096];
    ssize_t got = read(fd_of[i]->get(), buffer, sizeof(buffer));
    if (got > 0) {
      text_of[i]->append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      fd_of[i]->Reset();
    }
  }
  return out_fd_.valid() || err_fd_.valid();
}

bool ChildProcess::WaitForOutput(const std::string& text, int32_t timeout_ms) {
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (out_.find(text) == std::string::npos) {
    int32_t left = MsLeft(deadline);
    if (left == 0 || !ReadSome(left)) break;
  }
  return out_.find(text) != std::string::npos;
}

void ChildProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int ChildProcess::Finish(int32_t timeout_ms) {
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int32_t left = MsLeft(deadline);
    if (left == 0 || !ReadSome(left)) break;
  }
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  // A child can close its streams before it exits, so the rest of the time goes into asking every
  // 10 ms.
  while (done == 0 && MsLeft(deadline) > 0) {
    usleep(10000);
    done = waitpid(pid_, &status, WNOHANG);
  }
  if (done != pid_) return -1;  // the destructor kills it
  // The system may reuse a reaped process number, so it is forgotten here.
  pid_ = -1;
  // Exit status 3 gives 3, while death by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Text after the last newline is left out: "a\nb" gives only "a".
std::vector<std::string> ChildProcess::OutLines() const {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = out_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(out_.substr(start, end - start));
  }
  return lines;
}
