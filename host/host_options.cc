/*
 * Turns the argument list into a HostOptions, or into an error text that says why it was refused.
 * ParseHostArgs fills a local HostOptions through the handlers and targets that HostCommandLine
 * registers, all pointing into that object, and copies it out after a successful parse. Settings
 * and channels are appended in command-line order, and a value of the wrong shape is refused
 * before the plug-in is loaded. HostHelpText builds the same CommandLine, so the options and their
 * help come from one place.
 */
#include "host/host_options.h"

#include <limits>
#include <memory>

#include "host/model_session.h"

namespace {

// 604800 seconds, one week; in milliseconds that is 604800000, far inside the int64_t of
// duration_ms.
constexpr double kMaxSeconds = 7.0 * 24 * 3600;
constexpr int64_t kMaxCount = 1000000000000LL;
// --server writes both names and --set compares against this one, so an address given either way
// meets the same IPv4 check.
constexpr const char* kServerHostSetting = "ModelLPRServerIP";
constexpr const char* kServerPortSetting = "ModelLPRServerPort";

// The plug-in connects over IPv4 only; an IPv6 address would fail at start
// with an opaque status, so it is refused before the model is loaded. The
// message quotes typed, the text as it was given.
bool CheckIpv4Host(const std::string& host, const std::string& typed,
                   std::string* error) {
  // Any colon counts as IPv6, since neither an IPv4 address nor a host name contains one.
  // SplitServer takes the port off before it calls this.
  if (host.find(':') == std::string::npos) return true;
  *error = "\"" + typed +
           "\" names an IPv6 address, but the plug-in connects over IPv4 "
           "only; give an IPv4 address or a host name";
  return false;
}

// The address setting holds a host alone; "host:port" there is the shape of
// --server, which sets both settings.
bool CheckServerHostValue(const std::string& host, std::string* error) {
  const size_t colon = host.find(':');
  int64_t port = 0;
  if (colon != std::string::npos && colon > 0 &&
      host.find(':', colon + 1) == std::string::npos &&
      ParseInt64(host.substr(colon + 1), 1, 65535, &port)) {
    *error = "\"" + host + "\" looks like HOST:PORT, but " +
             kServerHostSetting + " holds the host alone; use --server " +
             host + " to set the host and the port";
    return false;
  }
  return CheckIpv4Host(host, host, error);
}

// "host:port", "[v6]:port" (refused as IPv6); the port must be 1 to 65535.
// Every message quotes the text as it was typed.
bool SplitServer(const std::string& text, std::string* host, std::string* port,
                 std::string* error) {
  // The last colon sets off the port, so an address in brackets keeps its own: in "[::1]:7000" the
  // split is at index 5 and the name is "[::1]".
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    *error = "expects HOST:PORT, such as 127.0.0.1:7000, not \"" + text + "\"";
    return false;
  }
  std::string name = text.substr(0, colon);
  const bool bracketed =
      name.size() >= 2 && name.front() == '[' && name.back() == ']';
  // The brackets come off so that CheckIpv4Host can report the address as IPv6. Without them
  // "::1:7000" leaves the name "::1", which still has colons and is refused here.
  if (bracketed) {
    name = name.substr(1, name.size() - 2);
  } else if (name.find(':') != std::string::npos) {
    *error =
        "expects HOST:PORT with one colon, such as 127.0.0.1:7000, not \"" +
        text + "\" (the plug-in connects over IPv4 only)";
    return false;
  }
  int64_t number = 0;
  // The name can still be empty at this point: "[]:7000" passes the bracket test and loses both
  // characters.
  if (name.empty() || !ParseInt64(text.substr(colon + 1), 1, 65535, &number)) {
    *error =
        "expects HOST:PORT with a port from 1 to 65535, not \"" + text + "\"";
    return false;
  }
  // The outputs are written after this last check, so a refused text leaves *host and *port as
  // they were.
  if (!CheckIpv4Host(name, text, error)) return false;
  *host = name;
  *port = std::to_string(number);
  return true;
}

// "NAME=VALUE" with a non-empty name; the value may be empty.
bool SplitAssignment(const std::string& text, const char* shape,
                     std::string* name, std::string* value,
                     std::string* error) {
  // The first '=' splits, so the value may hold more of them: "a=b=c" gives the name "a" and the
  // value "b=c".
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    *error = std::string("expects ") + shape + ", not \"" + text + "\"";
    return false;
  }
  *name = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

// Appends one channel once every check has passed; a refused text leaves the list unchanged. The
// global id is not checked, so "5=" adds channel 5 with an empty one.
bool AddChannel(const std::string& text, std::vector<ChannelOption>* channels,
                std::string* error) {
  std::string id_text, global_id;
  if (!SplitAssignment(text, "ID=GLOBALID", &id_text, &global_id, error)) {
    return false;
  }
  ChannelOption channel;
  // -1 marks a channel whose id was never set, so it is no id.
  if (!ParseInt64(id_text, std::numeric_limits<int64_t>::min(),
                  std::numeric_limits<int64_t>::max(), &channel.id) ||
      channel.id == -1) {
    *error =
        "expects a 64-bit channel id other than -1, not \"" + id_text + "\"";
    return false;
  }
  // Ids are compared as parsed numbers, not as text. Each id must be unique because later steps
  // look up a channel's settings by id alone.
  for (const ChannelOption& known : *channels) {
    if (known.id == channel.id) {
      *error = "channel id " + id_text + " is given twice";
      return false;
    }
  }
  channel.global_id = global_id;
  channels->push_back(channel);
  return true;
}

// The exit statuses repeat kExitFailure and kExitBadArgument of mds_host_main.cc as plain text, so
// a change there needs one here too.
std::string Footer(const std::string& default_library) {
  return "Default library: " +
         (default_library.empty() ? std::string("none, --library is needed")
                                  : default_library) +
         "\n"
         "A start that fails is printed and the model retries by itself every "
         "10 s;\nthe stand-in keeps running until Ctrl-C, --duration or "
         "--count (or exits at\nonce with --once). --describe applies "
         "--server, "
         "--set and --channel first.\n"
         "Exit status: 0 done, 1 the library or the model failed, 2 a bad "
         "argument\nor a setting the model refused. Every printed field is "
         "explained in the\nREADME (\"Reading what it prints\").\n";
}

// The handlers capture the pointer o, so *o must outlive the returned CommandLine. A handler
// refuses its value by setting *e and returning false. library goes into the footer alone;
// ParseHostArgs sets the default itself.
std::unique_ptr<CommandLine> HostCommandLine(HostOptions* o,
                                             const std::string& library) {
  auto line = std::make_unique<CommandLine>(
      "mds_host",
      "A stand-in host for the metadata plug-in: loads the library, "
      "configures a\nmodel with its server and plate channels, starts it "
      "and prints every message\nand notification code it delivers.");
  line->AddVersionFlag();
  line->SetFooter(Footer(library));
  line->Add("--library", "PATH", "the plug-in shared library to load",
            [o](const std::string& v, std::string* e) {
              // With empty paths refused here, an empty library after the parse means that neither
              // the option nor the default gave one.
              if (v.empty()) {
                *e = "expects a path";
                return false;
              }
              o->library = v;
              return true;
            });
  line->Add(
      "--server", "HOST:PORT",
      "sets \"ModelLPRServerIP\" and \"ModelLPRServerPort\" (IPv4 or a name)",
      [o](const std::string& v, std::string* e) {
        std::string host, port;
        if (!SplitServer(v, &host, &port, e)) return false;
        // One option becomes two entries, host before port. A later --set of either name adds
        // another entry behind them and replaces nothing in the list.
        o->settings.emplace_back(kServerHostSetting, host);
        o->settings.emplace_back(kServerPortSetting, port);
        return true;
      },
      true);
  line->Add(
      "--set", "NAME=VALUE", "sets a model setting (repeatable)",
      [o](const std::string& v, std::string* e) {
        std::string name, value;
        if (!SplitAssignment(v, "NAME=VALUE", &name, &value, e)) return false;
        if (name == kServerHostSetting && !CheckServerHostValue(value, e)) {
          return false;
        }
        if (name == ModelSession::kGlobalIdSetting) {
          *e = name + " is a channel setting, not a model setting; use " +
               "--channel ID=GLOBALID to add channel ID with " + name +
               "=GLOBALID";
          return false;
        }
        o->settings.emplace_back(name, value);
        return true;
      },
      true);
  line->Add(
      "--channel", "ID=GLOBALID",
      "adds channel ID for server channel GLOBALID (repeatable)",
      [o](const std::string& v, std::string* e) {
        return AddChannel(v, &o->channels, e);
      },
      true);
  line->AddWholeNumber("--model-id", "ID", "the model id (default 1)",
                       std::numeric_limits<int64_t>::min(),
                       std::numeric_limits<int64_t>::max(), &o->model_id);
  line->AddFlag("--describe",
                "print what the model declares and the values it holds, then "
                "exit",
                &o->describe);
  line->Add("--duration", "SECONDS",
            "stop after this long (0 or absent: no limit)",
            StoreSecondsAsMs(0, kMaxSeconds, &o->duration_ms));
  // The range starts at 1 because a count of 0 stands for no limit; leaving the option out gives
  // that.
  line->AddWholeNumber("--count", "N",
                       "stop after N messages (a message delivered to two "
                       "channels counts once)",
                       1, kMaxCount, &o->count);
  line->AddFlag("--once", "exit at once (status 1) when the start fails",
                &o->once);
  line->AddFlag("--stats",
                "a status line each second (rewritten in place on a "
                "terminal) instead of a line per message, with the plug-in's "
                "own counts read from its trace (VEDURIMDS_TRACE)",
                &o->stats);
  line->AddFlag("--json", "print one JSON object per line", &o->json);
  return line;
}

}  // namespace

ParseOutcome ParseHostArgs(const std::vector<std::string>& args,
                           const std::string& default_library,
                           HostOptions* options, std::string* error) {
  // Handlers store values as they go, so a bad argument after good ones would leave a half-filled
  // result. Parsing into a local keeps *options unchanged unless the outcome is kRun.
  HostOptions parsed;
  parsed.library = default_library;
  ParseOutcome outcome =
      HostCommandLine(&parsed, default_library)->Parse(args, error);
  // Help and version leave before the library check, so both work when no library is known.
  if (outcome != ParseOutcome::kRun) return outcome;
  if (parsed.library.empty()) {
    *error = "no plug-in library: give --library PATH";
    return ParseOutcome::kError;
  }
  *options = parsed;
  return ParseOutcome::kRun;
}

std::string HostHelpText(const std::string& default_library) {
  // The CommandLine keeps pointers into this object, so it has to exist until Help returns,
  // although no argument is parsed into it.
  HostOptions unused;
  return HostCommandLine(&unused, default_library)->Help();
}
