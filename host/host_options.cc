#include "host/host_options.h"

#include <limits>

namespace {

constexpr double kMaxSeconds = 7.0 * 24 * 3600;
constexpr int64_t kMaxCount = 1000000000000LL;

// "host:port", "[v6]:port"; the port must be 1 to 65535.
bool SplitServer(const std::string& text, std::string* host, std::string* port,
                 std::string* error) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    *error = "expects HOST:PORT, such as 127.0.0.1:7000, not \"" + text + "\"";
    return false;
  }
  std::string name = text.substr(0, colon);
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  int64_t number = 0;
  if (name.empty() || !ParseInt64(text.substr(colon + 1), 1, 65535, &number)) {
    *error =
        "expects HOST:PORT with a port from 1 to 65535, not \"" + text + "\"";
    return false;
  }
  *host = name;
  *port = std::to_string(number);
  return true;
}

// "NAME=VALUE" with a non-empty name; the value may be empty.
bool SplitAssignment(const std::string& text, const char* shape,
                     std::string* name, std::string* value,
                     std::string* error) {
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    *error = std::string("expects ") + shape + ", not \"" + text + "\"";
    return false;
  }
  *name = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

std::vector<CliOption> HostOptionTable(HostOptions* o) {
  return {
      {"--library", "PATH", "the plug-in shared library to load",
       [o](const std::string& v, std::string* e) {
         if (v.empty()) {
           *e = "expects a path";
           return false;
         }
         o->library = v;
         return true;
       }},
      {"--server", "HOST:PORT",
       "sets \"ModelLPRServerIP\" and \"ModelLPRServerPort\"",
       [o](const std::string& v, std::string* e) {
         std::string host, port;
         if (!SplitServer(v, &host, &port, e)) return false;
         o->settings.emplace_back("ModelLPRServerIP", host);
         o->settings.emplace_back("ModelLPRServerPort", port);
         return true;
       }},
      {"--set", "NAME=VALUE", "sets a model setting (repeatable)",
       [o](const std::string& v, std::string* e) {
         std::string name, value;
         if (!SplitAssignment(v, "NAME=VALUE", &name, &value, e)) return false;
         o->settings.emplace_back(name, value);
         return true;
       }},
      {"--channel", "ID=GLOBALID",
       "adds channel ID for server channel GLOBALID (repeatable)",
       [o](const std::string& v, std::string* e) {
         std::string id_text, global_id;
         if (!SplitAssignment(v, "ID=GLOBALID", &id_text, &global_id, e)) {
           return false;
         }
         ChannelOption channel;
         // -1 marks a channel whose id was never set, so it is no id.
         if (!ParseInt64(id_text, std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), &channel.id) ||
             channel.id == -1) {
           *e = "expects a 64-bit channel id other than -1, not \"" + id_text +
                "\"";
           return false;
         }
         for (const ChannelOption& known : o->channels) {
           if (known.id == channel.id) {
             *e = "channel id " + id_text + " is given twice";
             return false;
           }
         }
         channel.global_id = global_id;
         o->channels.push_back(channel);
         return true;
       }},
      {"--model-id", "ID", "the model id (default 1)",
       StoreInt(std::numeric_limits<int64_t>::min(),
                std::numeric_limits<int64_t>::max(), &o->model_id)},
      {"--describe", nullptr, "print what the model declares, then exit",
       StoreTrue(&o->describe)},
      {"--duration", "SECONDS", "stop after this long (default: at Ctrl-C)",
       [o](const std::string& v, std::string* e) {
         double seconds = 0;
         if (!ParseDouble(v, 0, kMaxSeconds, &seconds)) {
           *e = "expects seconds from 0 to 604800, not \"" + v + "\"";
           return false;
         }
         o->duration_ms = static_cast<int64_t>(seconds * 1000.0 + 0.5);
         return true;
       }},
      {"--count", "N", "stop after N messages",
       StoreInt(1, kMaxCount, &o->count)},
      {"--json", nullptr, "print one JSON object per line",
       StoreTrue(&o->json)},
  };
}

}  // namespace

ParseOutcome ParseHostArgs(const std::vector<std::string>& args,
                           const std::string& default_library,
                           HostOptions* options, std::string* error) {
  HostOptions parsed;
  parsed.library = default_library;
  ParseOutcome outcome = ParseOptions(args, HostOptionTable(&parsed), error);
  if (outcome != ParseOutcome::kRun) return outcome;
  if (parsed.library.empty()) {
    *error = "no plug-in library: give --library PATH";
    return ParseOutcome::kError;
  }
  *options = parsed;
  return ParseOutcome::kRun;
}

std::string HostHelpText(const std::string& default_library) {
  HostOptions unused;
  return "Usage: mds_host [OPTIONS]\n"
         "A stand-in host for the metadata plug-in: loads the library, "
         "configures a\nmodel with its server and plate channels, starts it "
         "and prints every message\nand notification code it delivers, until "
         "Ctrl-C, --duration or --count.\n\nOptions:\n" +
         FormatOptionHelp(HostOptionTable(&unused)) +
         "\n"
         "Default library: " +
         (default_library.empty() ? std::string("none, --library is needed")
                                  : default_library) +
         "\nExit status: 0 done, 1 the library or the model failed, 2 a bad "
         "argument\nor a setting the model refused.\n";
}
