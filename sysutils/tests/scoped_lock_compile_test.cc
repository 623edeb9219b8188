/*
 * Checks at test time which ways of writing a lock guard compile. Each case puts its statement
 * into a small function, pipes that source to the compiler through a shell, and compares the exit
 * status with the expected outcome.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "sysutils/critical_section.h"

namespace SysUtils {
namespace {

struct CompileCase {
  const char* statement;
  bool compiles;
};

class ScopedLockCompileTest : public testing::TestWithParam<CompileCase> {};

// Compiles one statement against the header with the project's compiler.
TEST_P(ScopedLockCompileTest, OnlyNamedGuardsCompile) {
  const std::string source =
      std::string(
          "#include \"sysutils/critical_section.h\"\n"
          "void F(SysUtils::CriticalSection* section) {\n"
          "  using SysUtils::ScopedLock;\n  ") +
      GetParam().statement + "\n}\n";
  // The source comes from standard input, which has no file extension, so -x c++ names the
  // language.
  const std::string command = std::string("'") + MDS_CXX_COMPILER +
                              "' -std=c++17 -fsyntax-only -I'" +
                              MDS_SOURCE_DIR + "' -x c++ - 2>/dev/null";
  FILE* compiler = popen(command.c_str(), "w");
  ASSERT_NE(nullptr, compiler);
  fputs(source.c_str(), compiler);
  const int status = pclose(compiler);
  ASSERT_TRUE(WIFEXITED(status));
  // A missing compiler or a wrong include path also exits non-zero; the case that must compile is
  // the one that exposes this.
  EXPECT_EQ(GetParam().compiles, WEXITSTATUS(status) == 0) << source;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ScopedLockCompileTest,
    testing::Values(CompileCase{"ScopedLock lock(section);", true},
                    CompileCase{"ScopedLock(section);", false},
                    CompileCase{"SysUtils::ScopedLock(section);", false}));

}  // namespace
}  // namespace SysUtils
