// mds_host: a stand-in host that loads the plug-in and prints what it
// delivers.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/event_printer.h"
#include "host/host_options.h"
#include "host/line_writer.h"
#include "host/model_describer.h"
#include "host/model_session.h"
#include "host/plugin_library.h"
#include "host/private_stdout.h"
#include "server/stop_signal.h"

#ifndef MDS_DEFAULT_PLUGIN_PATH
#define MDS_DEFAULT_PLUGIN_PATH ""
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitBadArgument = 2;
constexpr int32_t kPollMs = 50;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "mds_host: %s\n", message.c_str());
  return status;
}

// Until a signal, the duration or the message count; returns why it ended.
std::string WaitForEnd(const HostOptions& options, const EventPrinter& printer,
                       StopSignal* stop_signal) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(options.duration_ms);
  for (;;) {
    if (stop_signal->Wait(kPollMs)) return "signal";
    if (options.count > 0 && printer.messages() >= options.count) {
      return "count";
    }
    if (options.duration_ms > 0 && Clock::now() >= end) return "duration";
  }
}

int Run(const HostOptions& options, LineWriter* writer,
        StopSignal* stop_signal) {
  PluginLibrary library;
  std::string error;
  if (!library.Load(options.library, &error)) {
    return Fail(kExitFailure, error);
  }
  IPluginModel2* model = library.create()();
  if (model == nullptr) {
    return Fail(kExitFailure, "CreatePluginModel gave no model");
  }
  // Declared before the session, so it outlives the model's callbacks.
  EventPrinter printer(writer, options.count);
  ModelSession session(model, library.release());
  if (options.describe) {
    DescribeModel(model, writer);
    return 0;
  }
  if (!session.Register(options.model_id, &EventPrinter::OnMetadata,
                        &EventPrinter::OnNotify, &printer, &error)) {
    return Fail(kExitFailure, error);
  }
  if (!session.ApplySettings(options.settings, &error) ||
      !session.AddChannels(options.channels, &error)) {
    return Fail(kExitBadArgument, error);
  }
  OutputRecord configured("configured");
  configured.Text("library", options.library)
      .Number("model_id", options.model_id);
  for (const Setting& setting : session.ModelSettings()) {
    configured.Text(setting.first, setting.second);
  }
  std::vector<std::string> channels;
  for (const ChannelOption& channel : options.channels) {
    channels.push_back(std::to_string(channel.id) + "=" + channel.global_id);
  }
  writer->Write(configured.Texts("channels", channels));

  if (!session.Start(&error)) return Fail(kExitFailure, error);
  writer->Write(OutputRecord("started"));
  std::string reason = WaitForEnd(options, printer, stop_signal);
  writer->Write(OutputRecord("stopping").Text("reason", reason));
  session.Stop();
  writer->Write(printer.Summary());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  StopSignal stop_signal;  // before any thread starts
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  switch (ParseHostArgs(args, MDS_DEFAULT_PLUGIN_PATH, &options, &error)) {
    case ParseOutcome::kHelp:
      std::fputs(HostHelpText(MDS_DEFAULT_PLUGIN_PATH).c_str(), stdout);
      return 0;
    case ParseOutcome::kError:
      return Fail(kExitBadArgument, error);
    case ParseOutcome::kRun:
      break;
  }
  if (!options.json) {
    LineWriter writer(stdout, false);
    return Run(options, &writer, &stop_signal);
  }
  // The plug-in's own printf lines must not break the JSON lines.
  PrivateStdout private_stdout;
  LineWriter writer(private_stdout.out(), true);
  return Run(options, &writer, &stop_signal);
}
