// Runs a piece of a test in a forked child process inside a network namespace
// of its own (with only its private loopback up), so the piece may change
// that namespace's firewall, and brings the child's verdict back to the test.
// Test thread only.
#ifndef TESTS_FAULTS_NAMESPACE_CHILD_H_
#define TESTS_FAULTS_NAMESPACE_CHILD_H_

#include <cstdint>
#include <functional>
#include <string>

namespace faults {

struct Verdict {
  enum Outcome : char { kPassed = 'P', kFailed = 'F', kSkipped = 'S' };
  Outcome outcome = kFailed;
  std::string text;  // what happened, for the test's output

  static Verdict Passed(std::string why) { return {kPassed, std::move(why)}; }
  static Verdict Failed(std::string why) { return {kFailed, std::move(why)}; }
  static Verdict Skipped(std::string why) { return {kSkipped, std::move(why)}; }
};

// Forks; the child enters a new network namespace, brings its `lo` up, runs
// body and reports body's verdict. Skipped when the system does not allow a
// new network namespace (not root); failed when the child ends without a
// verdict or takes longer than timeout_ms, in which case it is killed.
// REQUIRES: the calling process runs no other thread (fork copies only the
// caller, and a lock held elsewhere would stay held in the child).
Verdict RunInPrivateNetwork(const std::function<Verdict()>& body,
                            int64_t timeout_ms);

// True when this process's network namespace differs from its parent's: the
// guard before anything touches a firewall.
bool InPrivateNetwork(std::string* why);

}  // namespace faults

#endif  // TESTS_FAULTS_NAMESPACE_CHILD_H_
