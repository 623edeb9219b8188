#include "host/plugin_output.h"

PluginOutput::~PluginOutput() {
  Stop();
  if (out_ == nullptr) return;
  std::fflush(stdout);
  std::fflush(out_);
  RestoreStandardOutput();
  std::fclose(out_);
}
