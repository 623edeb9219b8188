// lpr_server: the substitute licence-plate server as a program.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "server/server_args.h"
#include "server/substitute_server.h"
#include "tools/cli_args.h"
#include "tools/stop_signal.h"
#include "tools/utc_time.h"

namespace {

constexpr int kExitBadArgument = 2;
constexpr int kExitFailure = 1;
constexpr int32_t kPollMs = 100;

// Log lines come from the server's threads; one line at a time.
class LinePrinter {
 public:
  void Print(const std::string& line) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::printf("%s %s\n", FormatUtcTimestamp(NowUnixMs()).c_str(),
                line.c_str());
    std::fflush(stdout);
  }

 private:
  std::mutex mutex_;
};

}  // namespace

int main(int argc, char** argv) {
  StopSignal stop_signal;  // before any thread starts
  std::vector<std::string> args(argv + 1, argv + argc);
  ServerProgramOptions options;
  std::string error;
  switch (ParseServerArgs(args, &options, &error)) {
    case ParseOutcome::kHelp:
      std::fputs(ServerHelpText().c_str(), stdout);
      return 0;
    case ParseOutcome::kVersion:
      std::printf("lpr_server %s\n", ProgramVersion());
      return 0;
    case ParseOutcome::kError:
      std::fprintf(stderr, "lpr_server: %s\n", error.c_str());
      return kExitBadArgument;
    case ParseOutcome::kRun:
      break;
  }

  LinePrinter printer;
  if (!options.quiet) {
    options.server.log = [&printer](const std::string& line) {
      printer.Print(line);
    };
  }
  SubstituteServer server(options.server);
  if (!server.Start(&error)) {
    std::fprintf(stderr, "lpr_server: %s\n", error.c_str());
    return kExitFailure;
  }
  printer.Print("lpr_server listening on " + server.endpoint());

  bool finished = false;
  while (!finished && !stop_signal.Wait(kPollMs)) {
    finished = server.WaitFinished(0);
  }
  server.Stop();
  printer.Print(
      "lpr_server stopped: " + std::to_string(server.ConnectionsAccepted()) +
      " connections accepted, " + std::to_string(server.MessagesSent()) +
      " plate messages sent");
  return 0;
}
