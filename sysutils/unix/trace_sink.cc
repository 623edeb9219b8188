#include <cstdio>
#include <cstdlib>

#include "sysutils/trace.h"

namespace SysUtils {
namespace {

class StandardErrorSink : public TraceSink {
 public:
  void Write(const char* line, size_t length) override {
    std::fwrite(line, 1, length, stderr);
    std::fflush(stderr);
  }
};

}  // namespace

std::unique_ptr<TraceSink> NewDefaultTraceSink() {
  return std::make_unique<StandardErrorSink>();
}

bool ReadEnvironment(const char* name, std::string* value) {
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  *value = found;
  return true;
}

}  // namespace SysUtils
