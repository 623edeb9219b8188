/*
 * Points descriptor 1 at standard error for the object's lifetime; if a step fails, out_ stays
 * null and the destructor does nothing.
 */
#include "host/private_stdout.h"

#include <fcntl.h>
#include <unistd.h>

PrivateStdout::PrivateStdout() {
  std::fflush(stdout);
  // The minimum of 3 keeps the copy clear of the standard descriptors, even if one of them is
  // closed.
  saved_fd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_fd_ < 0) return;
  out_ = fdopen(saved_fd_, "w");
  if (out_ == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    if (out_ != nullptr)
      std::fclose(out_);  // closes saved_fd_ too
    else
      close(saved_fd_);
    out_ = nullptr;
    saved_fd_ = -1;
  }
}

PrivateStdout::~PrivateStdout() {
  if (out_ == nullptr) return;
  std::fflush(stdout);
  std::fflush(out_);
  dup2(saved_fd_, STDOUT_FILENO);
  std::fclose(out_);
}
