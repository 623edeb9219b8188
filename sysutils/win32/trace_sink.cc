#include <windows.h>

#include <string>

#include "sysutils/trace.h"

namespace SysUtils {
namespace {

// What a debug-output viewer or a debugger shows; a host without a console
// has it too.
class DebugOutputSink : public TraceSink {
 public:
  void Write(const char* line, size_t length) override {
    OutputDebugStringA(std::string(line, length).c_str());
  }
};

}  // namespace

std::unique_ptr<TraceSink> NewDefaultTraceSink() {
  return std::make_unique<DebugOutputSink>();
}

// The process's own block: the C runtime's copy may be another module's.
bool ReadEnvironment(const char* name, std::string* value) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return false;
  std::string text(size, '\0');
  const DWORD written = GetEnvironmentVariableA(name, &text[0], size);
  if (written == 0 || written >= size) return false;
  text.resize(written);
  *value = std::move(text);
  return true;
}

}  // namespace SysUtils
