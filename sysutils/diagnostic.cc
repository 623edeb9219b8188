#include "sysutils/diagnostic.h"

#include <cstdarg>

namespace SysUtils {
namespace {

// The debug copy of a longer line is cut there; the stream gets it whole.
constexpr size_t kDebugLineMax = 1024;

}  // namespace

void WriteDiagnostic(std::FILE* stream, const char* format, ...) noexcept {
  char line[kDebugLineMax];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  std::vfprintf(stream, format, args);
  std::fflush(stream);
  va_end(args);
  if (std::vsnprintf(line, sizeof(line), format, again) >= 0) {
    DebugOutput(line);
  }
  va_end(again);
}

}  // namespace SysUtils
