// Makes a TCP peer on this host vanish without closing: an nftables rule in
// the caller's own network namespace drops every packet sent from the peer's
// port, so nothing it sends (data, acknowledgements, resets) arrives. Refuses
// outside a private network namespace. One thread.
#ifndef TESTS_FAULTS_DROP_RULE_H_
#define TESTS_FAULTS_DROP_RULE_H_

#include <cstdint>
#include <string>

namespace faults {

// False with the reason in *why when the rule could not be added.
// REQUIRES: InPrivateNetwork() (checked; refuses otherwise).
bool DropPacketsFromPort(uint16_t port, std::string* why);

}  // namespace faults

#endif  // TESTS_FAULTS_DROP_RULE_H_
