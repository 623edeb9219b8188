#include "server/server_args.h"

#include <cstdint>
#include <limits>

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

std::vector<CliOption> ServerOptionTable(ServerProgramOptions* o,
                                         bool* silent) {
  SubstituteServerOptions* s = &o->server;
  FeedOptions* f = &s->feed;
  WriteShape* w = &s->shape;
  return {
      {"--address", "ADDR", "127.0.0.0/8, ::1 or localhost (default 127.0.0.1)",
       [s](const std::string& v, std::string*) {
         s->address = v;
         return true;
       }},
      {"--port", "PORT", "TCP port, 0 for an ephemeral one (default 7000)",
       StoreInt(0, 65535, &s->port)},
      {"--channels", "LIST",
       "channel numbers such as 1,2,3, round robin (default 1)",
       [f](const std::string& v, std::string* e) {
         return ParseChannelList(v, &f->channels, e);
       }},
      {"--rate", "N", "plate messages per second, 0 for none (default 1)",
       [f](const std::string& v, std::string* e) {
         if (ParseDouble(v, 0, kMaxRate, &f->messages_per_second)) return true;
         *e = "expects a number from 0 to 1000, not \"" + v + "\"";
         return false;
       }},
      {"--keepalive-ms", "MS",
       "WatchDog keep-alive interval, 0 for none (default 5000)",
       StoreInt(0, kMaxMs, &f->keepalive_interval_ms)},
      {"--replay", "FILE", "send the file's lines as the messages, then finish",
       [f](const std::string& v, std::string* e) {
         if (v.empty()) {
           *e = "expects a file name";
           return false;
         }
         f->replay_path = v;
         return true;
       }},
      {"--replay-raw", nullptr,
       "with --replay: send the file unchanged as one chunk",
       StoreTrue(&f->replay_raw)},
      {"--count", "N", "finish after N plate messages (default 0: no limit)",
       StoreInt(0, kMaxCount, &f->max_messages)},
      {"--duration", "SECONDS", "finish after this long (default 0: no limit)",
       [f](const std::string& v, std::string* e) {
         double seconds = 0;
         if (!ParseDouble(v, 0, kMaxSeconds, &seconds)) {
           *e = "expects seconds from 0 to 86400, not \"" + v + "\"";
           return false;
         }
         f->duration_ms = static_cast<int64_t>(seconds * 1000.0 + 0.5);
         return true;
       }},
      {"--split", "OFFSET|random",
       "cut every write in two at OFFSET, or at a random offset",
       [w](const std::string& v, std::string* e) {
         if (v == "random") {
           w->split_random = true;
           return true;
         }
         return StoreInt(1, 1000000, &w->split_offset)(v, e);
       }},
      {"--drip", "N", "write at most N bytes at a time",
       StoreInt(1, 1000000, &w->drip_bytes)},
      {"--delay-ms", "MS",
       "pause between the pieces of a cut write (default 20)",
       StoreInt(0, 60000, &w->delay_ms)},
      {"--garbage", nullptr, "put noise between the frames",
       StoreTrue(&f->insert_garbage)},
      {"--nagle", nullptr,
       "leave Nagle's algorithm on (default: TCP_NODELAY is set)",
       [s](const std::string&, std::string*) {
         s->no_delay = false;
         return true;
       }},
      {"--drop-after", "N", "close a client after it got N plate messages",
       StoreInt(0, kMaxCount, &f->drop_after)},
      {"--reset", nullptr, "drop with a reset (RST, SO_LINGER 0), not a close",
       StoreTrue(&f->reset_on_drop)},
      {"--refuse-ms", "MS", "after a drop, refuse connections this long",
       StoreInt(0, kMaxMs, &f->refuse_ms)},
      {"--silent", nullptr, "accept clients but send nothing at all",
       StoreTrue(silent)},
      {"--seed", "N",
       "seed of the random plates, offsets and noise (default 1)",
       StoreInt(0, std::numeric_limits<uint32_t>::max(), &f->seed)},
      {"--quiet", nullptr, "print no connection log lines",
       StoreTrue(&o->quiet)},
  };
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
      ParseOptions(args, ServerOptionTable(&parsed, &silent), error);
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
  *options = parsed;
  return ParseOutcome::kRun;
}

std::string ServerHelpText() {
  ServerProgramOptions unused;
  bool unused_silent = false;
  return "Usage: lpr_server [OPTIONS]\n"
         "A substitute licence-plate server for trying the plug-in: listens "
         "on a\nloopback address and pushes <OMSG>...</OMSG> plate messages "
         "and WatchDog\nkeep-alives to every client. Stops at its count or "
         "duration, or on Ctrl-C.\n\nOptions:\n" +
         FormatOptionHelp(ServerOptionTable(&unused, &unused_silent));
}
