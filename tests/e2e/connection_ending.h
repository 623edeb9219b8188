// The ways a substitute server can end its clients' connections, in one
// place for every test that ends them. Any thread.
#ifndef TESTS_E2E_CONNECTION_ENDING_H_
#define TESTS_E2E_CONNECTION_ENDING_H_

#include <cstdint>
#include <vector>

#include "server/substitute_server.h"

namespace e2e {

enum class Ending {
  kClose,      // orderly close (FIN), the client is let go
  kHalfClose,  // the server's sending side only (FIN); it still reads, so
               // it lets the client go once the peer closes too
  kReset,      // abort (RST), the client is let go
};

const char* EndingName(Ending ending);

// Ends every current client's connection that way; the serials of the
// clients it ended.
std::vector<int64_t> EndConnections(SubstituteServer* server, Ending ending);

}  // namespace e2e

#endif  // TESTS_E2E_CONNECTION_ENDING_H_
