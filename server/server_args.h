// The command line of lpr_server, turned into the server's options.
#ifndef SERVER_SERVER_ARGS_H_
#define SERVER_SERVER_ARGS_H_

#include <string>
#include <vector>

#include "server/substitute_server.h"
#include "tools/cli_args.h"

struct ServerProgramOptions {
  SubstituteServerOptions server;
  bool quiet = false;  // no connection log lines
  bool nagle = false;  // leave Nagle's algorithm on
};

// The program's defaults: 127.0.0.1:7000, a feed of one plate message per
// second on channel 1, a keep-alive every 5 s, 20 ms between cut pieces.
ServerProgramOptions DefaultServerProgramOptions();

// args without the program name. On kError, *error says why.
ParseOutcome ParseServerArgs(const std::vector<std::string>& args,
                             ServerProgramOptions* options, std::string* error);

std::string ServerHelpText();

#endif  // SERVER_SERVER_ARGS_H_
