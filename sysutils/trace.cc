/*
 * Writes prefixed trace lines to a file or the default sink, as an environment variable chooses.
 * Line always writes; Limited first asks the limiter, which may hold a line back and count it.
 * Those counts come out with a later Limited call of the same kind or through Expire. One lock
 * guards both the limiter and the sink.
 */
#include "sysutils/trace.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "sysutils/tick_count.h"

namespace SysUtils {
namespace {

// A longer line is cut there: a message's text never goes into a line whole.
constexpr size_t kLineMax = 1024;

// Owns the open file and closes it when the sink goes.
class FileTraceSink : public TraceSink {
 public:
  explicit FileTraceSink(std::FILE* file) : file_(file) {}
  FileTraceSink(const FileTraceSink&) = delete;
  FileTraceSink& operator=(const FileTraceSink&) = delete;
  ~FileTraceSink() override { std::fclose(file_); }

  void Write(const char* line, size_t length) override {
    std::fwrite(line, 1, length, file_);
    std::fflush(file_);
  }

 private:
  std::FILE* const file_;
};

}  // namespace

std::unique_ptr<TraceSink> NewFileTraceSink(const std::string& path) {
  // Appending keeps earlier lines; binary mode keeps the newline a single byte on Windows.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return nullptr;
  return std::make_unique<FileTraceSink>(file);
}

std::unique_ptr<Trace> Trace::FromEnvironment(
    std::vector<std::string> kind_names) {
  std::string value;
  if (!ReadEnvironment(kVariable, &value) || value.empty() || value == "0") {
    return nullptr;
  }
  std::unique_ptr<TraceSink> sink;
  if (value != "1") sink = NewFileTraceSink(value);
  // Noted before the default sink takes the empty place, since afterwards the failure could not be
  // told from a value of "1".
  const bool unopened = value != "1" && sink == nullptr;
  if (sink == nullptr) sink = NewDefaultTraceSink();
  if (sink == nullptr) return nullptr;
  auto trace = std::make_unique<Trace>(std::move(sink), std::move(kind_names),
                                       MonotonicMs);
  if (unopened) {
    trace->Line("cannot open %s=\"%s\"; the lines come here instead", kVariable,
                value.c_str());
  }
  return trace;
}

// limiter_ is sized from the member because the parameter has been moved from, so kind_names_ must
// be declared before limiter_.
Trace::Trace(std::unique_ptr<TraceSink> sink,
             std::vector<std::string> kind_names, Clock clock)
    : clock_(std::move(clock)),
      kind_names_(std::move(kind_names)),
      sink_(std::move(sink)),
      limiter_(kind_names_.size()) {}

void Trace::Line(const char* format, ...) {
  char text[kLineMax];
  std::va_list args;
  va_start(args, format);
  // Cuts the text to 1023 characters and a terminator. This happens outside the lock, which then
  // covers only the write.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ScopedLock lock(&lock_);
  WriteLine(text);
}

void Trace::Limited(size_t kind, const char* format, ...) {
  const uint64_t now = clock_();
  ScopedLock lock(&lock_);
  int64_t held_back = 0;
  const bool admitted = limiter_.Admit(kind, now, &held_back);
  // The count of an interval that is over goes out before the new line, and a refused line returns
  // without being formatted.
  WriteHeldBack(kind, held_back);
  if (!admitted) return;
  char text[kLineMax];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  WriteLine(text);
}

// Without this call, a kind that falls silent would keep its count unwritten until its next
// Limited call.
void Trace::Expire() {
  const uint64_t now = clock_();
  ScopedLock lock(&lock_);
  std::vector<int64_t> held_back;
  limiter_.Expire(now, &held_back);
  for (size_t kind = 0; kind < held_back.size(); ++kind) {
    WriteHeldBack(kind, held_back[kind]);
  }
}

void Trace::WriteHeldBack(size_t kind, int64_t count) {
  if (count == 0 || kind >= kind_names_.size()) return;
  char text[kLineMax];
  std::snprintf(
      text, sizeof(text), "%lld more %s lines left out in %llu s",
      static_cast<long long>(count), kind_names_[kind].c_str(),
      static_cast<unsigned long long>(TraceLimiter::kIntervalMs / 1000));
  WriteLine(text);
}

// The caller holds lock_, so lines from several threads don't mix in the sink.
void Trace::WriteLine(const char* text) {
  char line[kLineMax + sizeof(kLinePrefix) + 1];
  const int length =
      std::snprintf(line, sizeof(line), "%s%s\n", kLinePrefix, text);
  if (length <= 0) return;
  // snprintf returns the length it wanted, which can exceed what fitted; the size is then capped
  // to leave out the terminator.
  const size_t size = static_cast<size_t>(length) < sizeof(line)
                          ? static_cast<size_t>(length)
                          : sizeof(line) - 1;
  // A line cut short still ends as one.
  line[size - 1] = '\n';
  sink_->Write(line, size);
}

}  // namespace SysUtils
