// A short run of whole model lives against a flapping server: every call
// keeps its promise, and descriptors, threads and memory stay flat.
#include "tests/e2e/model_churn.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using ChurnTest = PluginTest;

TEST_F(ChurnTest, ShortRunAgainstAFlappingServerLeavesNothingBehind) {
  ExpectFlatChurnAgainstFlappingServer(library(), 120);
}

}  // namespace
}  // namespace e2e
