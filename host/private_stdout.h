// Keeps mds_host's own lines apart from what the plug-in prints: the program
// writes to a private copy of standard output, and descriptor 1, which the
// plug-in's printf uses, is pointed at standard error. Made in main before
// the library is loaded; restores descriptor 1 when destroyed.
#ifndef HOST_PRIVATE_STDOUT_H_
#define HOST_PRIVATE_STDOUT_H_

#include <cstdio>

class PrivateStdout {
 public:
  PrivateStdout();
  ~PrivateStdout();

  PrivateStdout(const PrivateStdout&) = delete;
  PrivateStdout& operator=(const PrivateStdout&) = delete;

  // The program's output; standard output itself if the split failed.
  FILE* out() const { return out_ != nullptr ? out_ : stdout; }

 private:
  int saved_fd_ = -1;
  FILE* out_ = nullptr;
};

#endif  // HOST_PRIVATE_STDOUT_H_
