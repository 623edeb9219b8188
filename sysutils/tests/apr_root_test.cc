#include "sysutils/apr_root.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace SysUtils {
namespace {

const char kInitiating[] = "APR Application Instance initiating ...\n";
const char kInitDone[] = "APR Application Instance init done ...\n";
const char kFiniDone[] = "APR Application Instance fini done ...\n";

// Runs the loader helper and returns its standard output; *exit_code gets
// its exit status.
std::string RunHelper(const std::string& args, int* exit_code) {
  const std::string command = std::string("'") + MDS_APR_ROOT_HELPER + "' '" +
                              MDS_APR_ROOT_MODULE + "' " + args;
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *exit_code = -1;
    return output;
  }
  char chunk[256];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    output.append(chunk, n);
  const int status = pclose(pipe);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

struct RootCase {
  const char* args;  // exit|unload ROUNDS THREADS
  std::string expected;
};

class AprRootProcessTest : public testing::TestWithParam<RootCase> {};

TEST_P(AprRootProcessTest, MessagesAppearOnceInOrder) {
  int exit_code = 0;
  const std::string output = RunHelper(GetParam().args, &exit_code);
  EXPECT_EQ(0, exit_code);
  EXPECT_EQ(GetParam().expected, output);
}

const std::string kLoadedAndInit =
    std::string("loaded\n") + kInitiating + kInitDone;
const char kDestroyed[] = "objects destroyed\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, AprRootProcessTest,
    testing::Values(
        // Destroying every object leaves APR running until the process ends.
        RootCase{"exit 1 1", kLoadedAndInit + kDestroyed + kFiniDone},
        // Objects made in a row initialise the runtime for the first only.
        RootCase{"exit 3 1", kLoadedAndInit + kDestroyed + kDestroyed +
                                 kDestroyed + kFiniDone},
        // First objects made on many threads at once: still one root.
        RootCase{"exit 2 8",
                 kLoadedAndInit + kDestroyed + kDestroyed + kFiniDone},
        // Unloading the library terminates APR then, and only then.
        RootCase{"unload 2 4", kLoadedAndInit + kDestroyed + kDestroyed +
                                   kFiniDone + "unloaded\n"}),
    [](const testing::TestParamInfo<RootCase>& param) {
      std::string name = param.param.args;
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

TEST(AprRootTest, InstanceIsOneObjectWithAPool) {
  AprRoot* root = AprRoot::Instance();
  ASSERT_NE(nullptr, root);
  EXPECT_NE(nullptr, root->GetPool());
  EXPECT_EQ(root, AprRoot::Instance());
}

}  // namespace
}  // namespace SysUtils
