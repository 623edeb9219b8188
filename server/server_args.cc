#include "server/server_args.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "server/socket_types.h"

namespace {

constexpr int64_t kMaxCount = 1000000000000LL;
constexpr int64_t kMaxMs = 24LL * 3600 * 1000;
constexpr double kMaxRate = 1000.0;
constexpr double kMaxSeconds = 24.0 * 3600;
constexpr size_t kMaxChannels = 256;

bool ParseChannelList(const std::string& text, std::vector<int32_t>* out,
                      std::string* error) {
  std::vector<int32_t> channels;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start);
    int64_t number = 0;
    if (!ParseInt64(item, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max(), &number)) {
      *error =
          "expects channel numbers separated by commas, such as 1,2,3; "
          "\"" +
          item + "\" is not one";
      return false;
    }
    channels.push_back(static_cast<int32_t>(number));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (channels.size() > kMaxChannels) {
    *error = "at most " + std::to_string(kMaxChannels) + " channel numbers";
    return false;
  }
  *out = channels;
  return true;
}

// The plug-in connects over IPv4 only, so the server offers nothing else.
bool CheckIpv4Address(const std::string& text, std::string* error) {
  in_addr v4{};
  if (text == "localhost" || inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return true;
  }
  *error =
      "expects an IPv4 loopback address (127.0.0.0/8) or localhost, "
      "not \"" +
      text + "\": the plug-in connects over IPv4 only";
  return false;
}

std::unique_ptr<CommandLine> ServerCommandLine(ServerProgramOptions* o,
                                               bool* silent) {
  auto line = std::make_unique<CommandLine>(
      "lpr_server",
      "A substitute licence-plate server for trying the plug-in: listens on "
      "an IPv4\nloopback address and pushes <OMSG>...</OMSG> plate messages "
      "and WatchDog\nkeep-alives to every client. Stops at its count or "
      "duration, or on Ctrl-C.");
  line->AddVersionFlag();
  SubstituteServerOptions* s = &o->server;
  FeedOptions* f = &s->feed;
  WriteShape* w = &s->shape;
  line->Add("--address", "ADDR",
            "IPv4 loopback address (127.0.0.0/8) or localhost (default "
            "127.0.0.1)",
            [s](const std::string& v, std::string* e) {
              if (!CheckIpv4Address(v, e)) return false;
              s->address = v;
              return true;
            });
  line->AddWholeNumber("--port", "PORT",
                       "TCP port, 0 for an ephemeral one (default 7000)", 0,
                       65535, &s->port);
  line->Add("--channels", "LIST",
            "channel numbers such as 1,2,3, round robin (default 1)",
            [f](const std::string& v, std::string* e) {
              return ParseChannelList(v, &f->channels, e);
            });
  line->Add("--rate", "N", "plate messages per second, 0 for none (default 1)",
            StoreDecimal(0, kMaxRate, &f->messages_per_second));
  line->AddWholeNumber("--keepalive-ms", "MS",
                       "WatchDog keep-alive interval, 0 for none (default "
                       "5000)",
                       0, kMaxMs, &f->keepalive_interval_ms);
  line->Add("--replay", "FILE",
            "send the file's lines as the messages, then finish",
            [f](const std::string& v, std::string* e) {
              if (v.empty()) {
                *e = "expects a file name";
                return false;
              }
              f->replay_path = v;
              return true;
            });
  line->AddFlag("--replay-raw",
                "with --replay: send the file unchanged as one chunk",
                &f->replay_raw);
  line->AddWholeNumber("--count", "N",
                       "finish after N plate messages (default 0: no limit)", 0,
                       kMaxCount, &f->max_messages);
  line->Add("--duration", "SECONDS",
            "finish after this long (default 0: no limit)",
            StoreSecondsAsMs(0, kMaxSeconds, &f->duration_ms));
  line->Add(
      "--split", "OFFSET|random",
      "cut every write in two at OFFSET, or at a random offset",
      [w](const std::string& v, std::string* e) {
        if (v == "random") {
          w->split_random = true;
          return true;
        }
        int64_t offset = 0;
        if (!ParseInt64(v, 1, 1000000, &offset)) {
          *e = "expects a whole number from 1 to 1000000 or random, "
               "not \"" +
               v + "\"";
          return false;
        }
        w->split_offset = static_cast<int32_t>(offset);
        return true;
      },
      true);
  line->AddWholeNumber("--drip", "N", "write at most N bytes at a time", 1,
                       1000000, &w->drip_bytes);
  line->AddWholeNumber("--delay-ms", "MS",
                       "pause between the pieces of a cut write (default 20)",
                       0, 60000, &w->delay_ms);
  line->AddFlag("--garbage", "put noise between the frames",
                &f->insert_garbage);
  line->AddFlag("--nagle",
                "leave Nagle's algorithm on (default: TCP_NODELAY is set)",
                &o->nagle);
  line->AddWholeNumber("--drop-after", "N",
                       "close a client after it got N plate messages", 0,
                       kMaxCount, &f->drop_after);
  line->AddFlag("--reset", "drop with a reset (RST, SO_LINGER 0), not a close",
                &f->reset_on_drop);
  line->AddWholeNumber("--refuse-ms", "MS",
                       "after a drop, refuse connections this long", 0, kMaxMs,
                       &f->refuse_ms);
  line->AddFlag("--silent", "accept clients but send nothing at all", silent);
  line->AddWholeNumber("--seed", "N",
                       "seed of the random plates, offsets and noise "
                       "(default 1)",
                       0, std::numeric_limits<uint32_t>::max(), &f->seed);
  line->AddFlag("--quiet", "print no connection log lines", &o->quiet);
  return line;
}

}  // namespace

ServerProgramOptions DefaultServerProgramOptions() {
  ServerProgramOptions options;
  options.server.port = 7000;
  options.server.shape.delay_ms = 20;
  options.server.feed.enabled = true;
  options.server.feed.keepalive_interval_ms = 5000;
  return options;
}

ParseOutcome ParseServerArgs(const std::vector<std::string>& args,
                             ServerProgramOptions* options,
                             std::string* error) {
  ServerProgramOptions parsed = DefaultServerProgramOptions();
  bool silent = false;
  ParseOutcome outcome =
      ServerCommandLine(&parsed, &silent)->Parse(args, error);
  if (outcome != ParseOutcome::kRun) return outcome;
  if (parsed.server.feed.replay_raw && parsed.server.feed.replay_path.empty()) {
    *error = "--replay-raw needs --replay FILE";
    return ParseOutcome::kError;
  }
  if (parsed.server.shape.split_random &&
      parsed.server.shape.split_offset > 0) {
    *error = "--split takes one offset or random, not both";
    return ParseOutcome::kError;
  }
  if (silent) {
    parsed.server.feed.messages_per_second = 0;
    parsed.server.feed.keepalive_interval_ms = 0;
  }
  if (parsed.nagle) parsed.server.no_delay = false;
  *options = parsed;
  return ParseOutcome::kRun;
}

std::string ServerHelpText() {
  ServerProgramOptions unused;
  bool unused_silent = false;
  return ServerCommandLine(&unused, &unused_silent)->Help();
}
