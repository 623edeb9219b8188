/*
 * Adds an nftables rule that drops incoming TCP packets by source port, running the nft program
 * once for each step. DropPacketsFromPort first checks the namespace, then adds table, chain and
 * rule in that order, since each needs the one before. The first failure stops the sequence and
 * leaves its reason in *why.
 */
#include "tests/faults/drop_rule.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

#include "tests/faults/namespace_child.h"

extern char** environ;

namespace faults {
namespace {

constexpr char kTable[] = "mds_faults";
constexpr char kChain[] = "input";

// Runs `nft` with the words as its arguments (no shell) and waits for it.
bool RunNft(std::vector<std::string> words, std::string* why) {
  words.insert(words.begin(), "nft");
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change until the spawn has returned.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error =
      posix_spawnp(&pid, "nft", nullptr, nullptr, argv.data(), environ);
  std::string command = words[0];
  for (size_t i = 1; i < words.size(); ++i) command += " " + words[i];
  // posix_spawnp returns the error number itself instead of setting errno.
  if (error != 0) {
    *why = "starting `" + command + "`: " + std::strerror(error);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why =
        "`" + command + "` failed (wait status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool DropPacketsFromPort(uint16_t port, std::string* why) {
  if (!InPrivateNetwork(why)) return false;
  return RunNft({"add", "table", "inet", kTable}, why) &&
         RunNft({"add", "chain", "inet", kTable, kChain,
                 "{ type filter hook input priority 0 ; }"},
                why) &&
         RunNft({"add", "rule", "inet", kTable, kChain, "tcp", "sport",
                 std::to_string(port), "drop"},
                why);
}

}  // namespace faults
