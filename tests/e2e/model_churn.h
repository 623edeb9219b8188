// Rounds of a model's whole life against one server: create, point at the
// server, open, start, stop, close and release, several models at a time,
// with the process measured after the warm-up and after the last round.
// Runs on the calling thread and `parallel` round threads it joins.
#ifndef TESTS_E2E_MODEL_CHURN_H_
#define TESTS_E2E_MODEL_CHURN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tests/e2e/process_gauge.h"

namespace e2e {

struct ChurnOptions {
  int32_t rounds = 1000;
  int32_t parallel = 8;        // models alive at once
  int32_t warmup_rounds = 50;  // the first sample follows these
  int64_t first_model_id = 0x7000;
  // Called on a round's thread once its StartModel returned, with the
  // round's number from 0; may be empty.
  std::function<void(int32_t round)> after_start;
};

struct ChurnResult {
  int32_t rounds_done = 0;
  int32_t started = 0;      // rounds whose StartModel(true) reported running
  int32_t not_started = 0;  // rounds the server refused
  int64_t metadata = 0;     // metadata calls over all rounds
  ProcessSample after_warmup;
  ProcessSample after_last;
  std::vector<std::string> failures;  // one line per broken promise
};

// A sample once the server (may be null) has let go of every client and the
// handles and threads have come back down to `floor` (may be null), or after
// a few seconds.
ProcessSample SettledSample(SubstituteServer* server,
                            const ProcessSample* floor);

// REQUIRES: library loaded; server started and outliving the call.
ChurnResult RunChurn(const PluginLibrary& library, SubstituteServer* server,
                     const ChurnOptions& options);

// Runs `rounds` rounds against a server that accepts, closes, refuses,
// resets and half-closes on a short loop, and adds a test failure for every
// broken promise and for descriptors, threads or memory that grew after the
// warm-up. Call from a test body.
void ExpectFlatChurnAgainstFlappingServer(const PluginLibrary& library,
                                          int32_t rounds);

}  // namespace e2e

#endif  // TESTS_E2E_MODEL_CHURN_H_
