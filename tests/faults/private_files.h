// A child's private view of the system's files (the resolver's configuration,
// the hosts file) and a resolver stand-in on 127.0.0.1:53, for tests that run
// in a network namespace of their own (RunInPrivateNetwork). Child only.
#ifndef TESTS_FAULTS_PRIVATE_FILES_H_
#define TESTS_FAULTS_PRIVATE_FILES_H_

#include <memory>
#include <string>

#include "tests/faults/namespace_child.h"

namespace faults {

// Gives the process a mount namespace of its own. Where that cannot be made
// (a plain chroot, whose / is no mount point, cannot have its mounts made
// private), *unmet is a skip with the reason.
bool EnterPrivateMounts(Verdict* unmet);

// Shows text in place of the file at path, to this mount namespace alone.
// A system without the file (a minimal chroot) has nothing to replace: a skip.
bool ReplaceSystemFile(const char* path, const std::string& text,
                       Verdict* unmet);

// A name server on 127.0.0.1:53 that answers every A query with one address
// and every other query with no record. Its thread ends with the object.
class ResolverStandIn {
 public:
  // False, with *unmet set, when the port cannot be taken.
  static std::unique_ptr<ResolverStandIn> Start(const char* address,
                                                Verdict* unmet);
  ~ResolverStandIn();
  ResolverStandIn(const ResolverStandIn&) = delete;
  ResolverStandIn& operator=(const ResolverStandIn&) = delete;

 private:
  class Impl;
  explicit ResolverStandIn(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace faults

#endif  // TESTS_FAULTS_PRIVATE_FILES_H_
