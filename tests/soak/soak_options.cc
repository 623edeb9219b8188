#include "tests/soak/soak_options.h"

#include <functional>

namespace {

constexpr double kMaxMinutes = 24.0 * 60;

std::function<bool(const std::string&, std::string*)> StoreSeconds(
    double min, double max, double* target) {
  return [min, max, target](const std::string& value, std::string* error) {
    if (ParseDouble(value, min, max, target)) return true;
    *error = "expects a number from " + std::to_string(min) + " to " +
             std::to_string(max) + ", not \"" + value + "\"";
    return false;
  };
}

std::vector<CliOption> SoakOptionTable(SoakOptions* o) {
  return {
      {"--minutes", "M", "length of the run, such as 3 or 0.5 (default 3)",
       StoreSeconds(0.05, kMaxMinutes, &o->minutes)},
      {"--rate", "N", "plate messages per second over 4 channels (default 40)",
       StoreSeconds(1, 1000, &o->rate)},
      {"--fault-every", "S", "seconds between two faults (default 20)",
       StoreSeconds(1, 3600, &o->fault_every_s)},
      {"--refuse", "S", "seconds a refusing server stays down (default 15)",
       StoreSeconds(0, 600, &o->refuse_s)},
      {"--sample-every", "S",
       "seconds between two process measurements (default 5)",
       StoreSeconds(0.5, 600, &o->sample_every_s)},
      {"--library", "PATH",
       "the plug-in shared library (default: this build's)",
       [o](const std::string& v, std::string* e) {
         if (v.empty()) {
           *e = "expects a path";
           return false;
         }
         o->library = v;
         return true;
       }},
  };
}

}  // namespace

ParseOutcome ParseSoakArgs(const std::vector<std::string>& args,
                           SoakOptions* options, std::string* error) {
  return ParseOptions(args, SoakOptionTable(options), error);
}

std::string SoakHelpText() {
  SoakOptions defaults;
  return "usage: mds_soak [options]\n"
         "Runs one plug-in model against the substitute server with faults\n"
         "and fails on lost, repeated or broken messages and on growth of\n"
         "memory, descriptors or threads after the warm-up.\n" +
         FormatOptionHelp(SoakOptionTable(&defaults));
}
