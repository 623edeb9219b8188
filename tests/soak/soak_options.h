// The command line of mds_soak, turned into the run it makes.
#ifndef TESTS_SOAK_SOAK_OPTIONS_H_
#define TESTS_SOAK_SOAK_OPTIONS_H_

#include <string>
#include <vector>

#include "tools/cli_args.h"

struct SoakOptions {
  double minutes = 3.0;         // length of the run, fractions allowed
  double rate = 40.0;           // plate messages per second, all channels
  double fault_every_s = 20.0;  // one fault this often
  double refuse_s = 15.0;       // how long a refusing fault lasts
  double sample_every_s = 5.0;  // process measurements this often
  std::string library;          // the plug-in to load
};

// args without the program name; on kError, *error says why.
ParseOutcome ParseSoakArgs(const std::vector<std::string>& args,
                           SoakOptions* options, std::string* error);

std::string SoakHelpText();

#endif  // TESTS_SOAK_SOAK_OPTIONS_H_
