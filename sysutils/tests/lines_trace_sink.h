// A trace sink that keeps every line written, for a test to read. Test
// thread only.
#ifndef SYSUTILS_TESTS_LINES_TRACE_SINK_H_
#define SYSUTILS_TESTS_LINES_TRACE_SINK_H_

#include <string>
#include <vector>

#include "sysutils/trace.h"

namespace SysUtils {

class LinesTraceSink : public TraceSink {
 public:
  explicit LinesTraceSink(std::vector<std::string>* lines) : lines_(lines) {}
  void Write(const char* line, size_t length) override {
    lines_->emplace_back(line, length);
  }

 private:
  std::vector<std::string>* const lines_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_LINES_TRACE_SINK_H_
