// A thousand whole model lives against a flapping server: every call keeps
// its promise, and descriptors, threads and memory stay flat after the
// warm-up.
#include "tests/e2e/model_churn.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using ChurnSlowTest = PluginTest;

TEST_F(ChurnSlowTest, ThousandRoundsAgainstAFlappingServerLeaveNothingBehind) {
  ExpectFlatChurnAgainstFlappingServer(library(), 1000);
}

}  // namespace
}  // namespace e2e
