// mds_soak: a long run of the plug-in against a faulty substitute server.
// Exit status 0 when nothing was lost and nothing grew, 1 otherwise, 2 for a
// bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/soak/soak_options.h"
#include "tests/soak/soak_run.h"

int main(int argc, char** argv) {
  SoakOptions options;
  options.library = MDS_PLUGIN_PATH;
  std::string error;
  const ParseOutcome outcome = ParseSoakArgs(
      std::vector<std::string>(argv + 1, argv + argc), &options, &error);
  if (outcome == ParseOutcome::kHelp) {
    std::fputs(SoakHelpText().c_str(), stdout);
    return 0;
  }
  if (outcome == ParseOutcome::kError) {
    std::fprintf(stderr, "mds_soak: %s\n%s", error.c_str(),
                 SoakHelpText().c_str());
    return 2;
  }
  SoakRun run(options);
  return run.Run() ? 0 : 1;
}
