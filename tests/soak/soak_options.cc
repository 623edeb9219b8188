/*
 * Builds one option table for mds_soak and uses it both to parse and to print help, so the two
 * agree on names and ranges. Parsing stores accepted values straight into the caller's
 * SoakOptions; an option that is not given leaves its field as it was.
 */
#include "tests/soak/soak_options.h"

#include <memory>

namespace {

constexpr double kMaxMinutes = 24.0 * 60;

// The setters write through o, so the options have to outlive any parsing with the returned line.
std::unique_ptr<CommandLine> SoakCommandLine(SoakOptions* o) {
  auto line = std::make_unique<CommandLine>(
      "mds_soak",
      "Runs one plug-in model against the substitute server with faults\n"
      "and fails on lost, repeated or broken messages and on growth of\n"
      "memory, descriptors or threads after the warm-up.");
  line->Add("--minutes", "M", "length of the run, such as 3 or 0.5 (default 3)",
            StoreDecimal(0.05, kMaxMinutes, &o->minutes));
  line->Add("--rate", "N",
            "plate messages per second over 4 channels (default 40)",
            StoreDecimal(1, 1000, &o->rate));
  line->Add("--fault-every", "S", "seconds between two faults (default 20)",
            StoreDecimal(1, 3600, &o->fault_every_s));
  line->Add("--refuse", "S",
            "seconds a refusing server stays down (default 15)",
            StoreDecimal(0, 600, &o->refuse_s));
  line->Add("--sample-every", "S",
            "seconds between two process measurements (default 5)",
            StoreDecimal(0.5, 600, &o->sample_every_s));
  line->Add("--library", "PATH",
            "the plug-in shared library (default: this build's)",
            [o](const std::string& v, std::string* e) {
              // Only an empty path is refused here; whether the file loads shows when the run
              // starts.
              if (v.empty()) {
                *e = "expects a path";
                return false;
              }
              o->library = v;
              return true;
            });
  return line;
}

}  // namespace

ParseOutcome ParseSoakArgs(const std::vector<std::string>& args,
                           SoakOptions* options, std::string* error) {
  return SoakCommandLine(options)->Parse(args, error);
}

std::string SoakHelpText() {
  SoakOptions defaults;
  return SoakCommandLine(&defaults)->Help();
}
