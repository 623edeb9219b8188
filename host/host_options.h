// The command line of mds_host, turned into what the stand-in host does.
#ifndef HOST_HOST_OPTIONS_H_
#define HOST_HOST_OPTIONS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/cli_args.h"

// One plate channel: the host's id for it and its "VedUriEditGlobalID".
struct ChannelOption {
  int64_t id = 0;
  std::string global_id;
};

struct HostOptions {
  std::string library;  // path of the plug-in shared library
  int64_t model_id = 1;
  // Model settings (name, value) in the order given; --server gives two.
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<ChannelOption> channels;
  bool describe = false;
  int64_t duration_ms = 0;  // 0: no limit
  int64_t count = 0;        // messages; 0: no limit
  bool json = false;
  bool once = false;   // a failed start ends the program at once
  bool stats = false;  // a status line each second instead of each message
};

// args without the program name; default_library is used when --library is
// not given (empty: --library is required). On kError, *error says why.
ParseOutcome ParseHostArgs(const std::vector<std::string>& args,
                           const std::string& default_library,
                           HostOptions* options, std::string* error);

std::string HostHelpText(const std::string& default_library);

#endif  // HOST_HOST_OPTIONS_H_
