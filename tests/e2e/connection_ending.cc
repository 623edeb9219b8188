/*
 * Ends each connection that a substitute server lists, all in the one chosen way, and collects
 * their serials for the caller.
 */
#include "tests/e2e/connection_ending.h"

#include <sys/socket.h>

namespace e2e {

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::kClose:
      return "orderly close";
    case Ending::kHalfClose:
      return "half-close";
    case Ending::kReset:
      return "reset";
  }
  // Reached only by a value outside the enumerators, since each of those returns above.
  return "?";
}

std::vector<int64_t> EndConnections(SubstituteServer* server, Ending ending) {
  std::vector<int64_t> ended;
  for (const auto& client : server->Clients()) {
    switch (ending) {
      case Ending::kClose:
      case Ending::kReset:
        // Both endings let the client go; the flag is true only for the abort.
        server->DropClient(client, ending == Ending::kReset);
        break;
      case Ending::kHalfClose:
        // The descriptor stays open while the client object lives.
        ::shutdown(client->fd(), SHUT_WR);
        break;
    }
    ended.push_back(client->serial());
  }
  return ended;
}

}  // namespace e2e
