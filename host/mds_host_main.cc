// mds_host: a stand-in host that loads the plug-in and prints what it
// delivers.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/event_printer.h"
#include "host/host_options.h"
#include "host/line_writer.h"
#include "host/model_describer.h"
#include "host/model_session.h"
#include "host/plugin_library.h"
#include "host/plugin_output.h"
#include "host/start_watcher.h"
#include "host/status_line.h"
#include "host/trace_counts.h"
#include "tools/cli_args.h"
#include "tools/stop_signal.h"
#include "tools/terminal.h"

#ifndef MDS_DEFAULT_PLUGIN_PATH
#define MDS_DEFAULT_PLUGIN_PATH ""
#endif

namespace {

// These values are part of the command's interface: the help footer explains them to the user.
constexpr int kExitFailure = 1;
constexpr int kExitBadArgument = 2;
// Bounds how late WaitForEnd notices the message count, the duration or a change in a retried
// start.
constexpr int32_t kPollMs = 10;
constexpr int64_t kStatusEveryMs = 1000;

// The steady clock does not jump when the system time is set, so durations stay right. Its epoch
// is arbitrary: compare the result with other steady times, such as last_delivery_ms, and not with
// timestamps.
int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// On standard error always; in JSON also as an event among the others.
int Fail(LineWriter* writer, int status, const std::string& message) {
  // writer is null when the arguments were refused, as no writer exists yet; that error goes to
  // standard error alone, even with --json.
  if (writer != nullptr && writer->json()) {
    writer->Write(OutputRecord("error").Text("message", message));
  }
  std::fprintf(stderr, "mds_host: %s\n", message.c_str());
  return status;
}

// Reads the values back from the session instead of printing the options, so the records show what
// the model holds once the settings and channels have been applied.
void DescribeValues(const ModelSession& session,
                    const std::vector<ChannelOption>& channels,
                    LineWriter* writer) {
  for (const Setting& setting : session.ModelSettings()) {
    writer->Write(OutputRecord("setting")
                      .Text("scope", "model")
                      .Text("name", setting.first)
                      .Setting("value", setting.second));
  }
  for (const ChannelOption& channel : channels) {
    for (const Setting& setting : session.ChannelSettings(channel.id)) {
      writer->Write(OutputRecord("setting")
                        .Text("scope", "channel")
                        .Id("channel_id", channel.id)
                        .Text("name", setting.first)
                        .Setting("value", setting.second));
    }
  }
}

// Until a signal, the duration or the message count; returns why it ended.
// Meanwhile follows a failed start's retries and prints the status line.
// trace: the plug-in's counts, null without them.
std::string WaitForEnd(const HostOptions& options, const EventPrinter& printer,
                       const ModelSession& session, StartWatcher* watcher,
                       TraceCounts* trace, LineWriter* writer,
                       StopSignal* stop_signal) {
  // The end conditions are tested in a fixed order on each pass: signal, count, duration. If
  // several hold at once, the first of them is the reason reported.
  const int64_t start = SteadyNowMs();
  int64_t next_status = start + kStatusEveryMs;
  DeliveryTotals before = printer.Totals();
  for (;;) {
    if (stop_signal->Wait(kPollMs)) return "signal";
    // The plug-in's threads deliver between two looks at the count, so the test is >= and not an
    // exact match.
    if (options.count > 0 && printer.messages() >= options.count) {
      return "count";
    }
    const int64_t now = SteadyNowMs();
    if (options.duration_ms > 0 && now - start >= options.duration_ms) {
      return "duration";
    }
    // The model retries by itself; this loop does not call Start again but passes the state and
    // last error to the watcher, which gives a record when there is something to print.
    if (watcher->retrying()) {
      auto record =
          watcher->Poll(session.State(), session.LastErrorText(), now);
      if (record) writer->Write(*record);
    }
    if (options.stats && now >= next_status) {
      DeliveryTotals totals = printer.Totals();
      OutputRecord status = StatusRecord(totals, before, session.State(), now);
      if (trace != nullptr) {
        trace->Poll();
        trace->AddTo(&status);
      }
      writer->WriteStatus(status);
      // The next status line is worked out against these totals, so it can show what changed since
      // this one.
      before = totals;
      // Steps from the planned time, not from now, so small delays do not add up: a line due at
      // 6000 and printed at 6007 is followed by one due at 7000.
      next_status += kStatusEveryMs;
    }
  }
}

// Takes the model from loading to stop and returns the exit status. Failures to load, create,
// register or start give 1; refused settings or channels give 2. The order matters: callbacks are
// registered first, then settings, then channels, and Start comes last.
int RunModel(const HostOptions& options, LineWriter* writer,
             EventPrinter* printer, TraceCounts* trace,
             StopSignal* stop_signal) {
  PluginLibrary library;
  std::string error;
  if (!library.Load(options.library, &error)) {
    return Fail(writer, kExitFailure, error);
  }
  IPluginModel2* model = library.create()();
  if (model == nullptr) {
    return Fail(writer, kExitFailure, "CreatePluginModel gave no model");
  }
  // Declared after library, so it is destroyed first, while the library object whose release
  // function it was given still exists.
  ModelSession session(model, library.release());
  // printer is handed over as the context pointer, which the two static callbacks turn back into
  // an EventPrinter.
  if (!session.Register(options.model_id, &EventPrinter::OnMetadata,
                        &EventPrinter::OnNotify, printer, &error)) {
    return Fail(writer, kExitFailure, error);
  }
  if (!session.ApplySettings(options.settings, &error) ||
      !session.AddChannels(options.channels, &error)) {
    return Fail(writer, kExitBadArgument, error);
  }
  // Leaves before Start, so describing a model does not start it.
  if (options.describe) {
    DescribeModel(model, writer);
    DescribeValues(session, options.channels, writer);
    return 0;
  }
  OutputRecord configured("configured");
  configured.Path("library", library.loaded_path())
      .Number("model_id", options.model_id);
  // Each model setting becomes a field of this one record, named after the setting and holding the
  // value read back from the session.
  for (const Setting& setting : session.ModelSettings()) {
    configured.Setting(setting.first, setting.second);
  }
  std::vector<std::string> channels;
  for (const ChannelOption& channel : options.channels) {
    channels.push_back(std::to_string(channel.id) + "=" + channel.global_id);
  }
  writer->Write(configured.Texts("channels", channels));

  StartWatcher watcher;
  if (session.Start(&error)) {
    writer->Write(OutputRecord("started"));
  } else {
    OutputRecord failed("start_failed");
    failed.Text("error", error);
    // Waiting makes sense if the session was opened, as the model then tries again by itself;
    // --once gives that up and ends with status 1.
    const bool retrying = session.opened() && !options.once;
    if (retrying)
      failed.Number("retry_in_s", StartWatcher::kRetryDelayMs / 1000);
    writer->Write(failed);
    if (!retrying) {
      return Fail(writer, kExitFailure, "the model did not start: " + error);
    }
    watcher.StartFailed(SteadyNowMs());
  }
  std::string reason = WaitForEnd(options, *printer, session, &watcher, trace,
                                  writer, stop_signal);
  // Until the status is cleared, the writer redraws it below each record, so an old status line
  // would reappear under the records that follow.
  writer->EndStatus();
  writer->Write(OutputRecord("stopping").Text("reason", reason));
  // A watcher still retrying means that no start succeeded before the wait ended. The exit status
  // is then 1, even if the requested duration simply ran out.
  const bool never_ran = watcher.retrying();
  session.Stop();
  if (never_ran) {
    return Fail(writer, kExitFailure,
                "the model never started: " + session.LastErrorText());
  }
  return 0;
}

// plugin_output: the capture of the plug-in's lines, if any, ended before
// the summary so that every line it gave comes first.
int Run(const HostOptions& options, LineWriter* writer, StopSignal* stop_signal,
        PluginOutput* plugin_output) {
  // Before the library is loaded: the model reads the trace's setting once.
  std::unique_ptr<TraceCounts> trace =
      options.describe ? nullptr : TraceCounts::Open(options.stats);
  // Declared before the model, so it outlives the model's callbacks.
  EventPrinter printer(writer, options.count, !options.stats);
  // The status is held back so that the summary is written after a failed run as well.
  const int status =
      RunModel(options, writer, &printer, trace.get(), stop_signal);
  if (plugin_output != nullptr) plugin_output->Stop();
  if (!options.describe) {
    OutputRecord summary = printer.Summary();
    if (trace != nullptr) {
      trace->Poll();  // the stopped receiver's last counts line
      trace->AddTo(&summary);
    }
    writer->Write(summary);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  StopSignal stop_signal;  // before any thread starts
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  const std::string default_plugin = DefaultPluginPath(MDS_DEFAULT_PLUGIN_PATH);
  // Help, version and errors return from here, before any library is loaded; kRun alone goes on.
  switch (ParseHostArgs(args, default_plugin, &options, &error)) {
    case ParseOutcome::kHelp:
      std::fputs(HostHelpText(default_plugin).c_str(), stdout);
      return 0;
    case ParseOutcome::kVersion:
      std::printf("mds_host %s\n", ProgramVersion());
      return 0;
    case ParseOutcome::kError:
      return Fail(nullptr, kExitBadArgument, error);
    case ParseOutcome::kRun:
      break;
  }
  if (!options.json) {
    // LineWriter flushes each record itself; line buffering matters for other text on standard
    // output, such as lines the plug-in prints.
    LineBufferStandardOutput();
    LineWriter writer(stdout, false, IsTerminal(stdout));
    return Run(options, &writer, &stop_signal, nullptr);
  }
  // The plug-in's own printf lines must not break the JSON lines.
  PluginOutput plugin_output;
  LineWriter writer(plugin_output.out(), true);
  // This uses WriteWaiting because Write would first call Drain, set just below, from inside the
  // capture's own callback.
  plugin_output.Start([&writer](const std::string& line) {
    writer.WriteWaiting(OutputRecord("plugin_output").Text("line", line));
  });
  // Each host record drains the capture first, so a line the plug-in printed before it also
  // appears before it. Run stops the capture before writer goes out of scope, since the callback
  // above refers to it.
  writer.SetBeforeEachLine([&plugin_output] { plugin_output.Drain(); });
  return Run(options, &writer, &stop_signal, &plugin_output);
}
