// A trace the integrator switches on without rebuilding, by the environment
// variable VEDURIMDS_TRACE: one line per event, to the platform's debug
// output (OutputDebugStringA on Windows, standard error elsewhere) or to a
// file. The variable is read once, by FromEnvironment; when the trace is off
// there is no object at all. Owned by whoever reads it; any thread.
#ifndef SYSUTILS_TRACE_H_
#define SYSUTILS_TRACE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sysutils/critical_section.h"
#include "sysutils/diagnostic.h"
#include "sysutils/thread_annotations.h"
#include "sysutils/trace_limiter.h"
#include "tunables/tunables.h"

namespace SysUtils {

// Where a trace's lines go; called under the trace's lock.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // One whole line, its '\n' included.
  virtual void Write(const char* line, size_t length) = 0;
};

// The platform's own: OutputDebugStringA on Windows, standard error elsewhere.
std::unique_ptr<TraceSink> NewDefaultTraceSink();
// Appends to the file at path, each line flushed; null when it cannot be
// opened.
std::unique_ptr<TraceSink> NewFileTraceSink(const std::string& path);
// The process environment's value of name; false when it is not set.
bool ReadEnvironment(const char* name, std::string* value);

class Trace {
 public:
  static constexpr const char* kVariable = Tunables::kTraceVariable;
  // What a line begins with, so that it stands out among a host's.
  static constexpr char kLinePrefix[] = "vedurimds trace: ";
  using Clock = std::function<uint64_t()>;

  // Unset, empty or "0": off, null. "1": the default sink. Anything else
  // names a file to append to; when it cannot be opened, the default sink,
  // whose first line says so. kind_names: the kinds of Limited lines.
  static std::unique_ptr<Trace> FromEnvironment(
      std::vector<std::string> kind_names);

  // clock: monotonic milliseconds, for the limiter.
  Trace(std::unique_ptr<TraceSink> sink, std::vector<std::string> kind_names,
        Clock clock);
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // One line, whatever came before.
  void Line(const char* format, ...) SYSUTILS_PRINTF_FORMAT(2, 3);
  // One line of a kind that may come fast: TraceLimiter decides, and a count
  // of the lines it left out comes first.
  void Limited(size_t kind, const char* format, ...)
      SYSUTILS_PRINTF_FORMAT(3, 4);
  // Writes the counts of intervals that are over, so that none waits for
  // the next line of its kind.
  void Expire();

 private:
  void WriteHeldBack(size_t kind, int64_t count) REQUIRES(lock_);
  void WriteLine(const char* text) REQUIRES(lock_);

  const Clock clock_;
  const std::vector<std::string> kind_names_;
  CriticalSection lock_;
  std::unique_ptr<TraceSink> sink_ GUARDED_BY(lock_);
  TraceLimiter limiter_ GUARDED_BY(lock_);
};

}  // namespace SysUtils

#endif  // SYSUTILS_TRACE_H_
