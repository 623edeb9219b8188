// A FILE* that writes into memory, for tests that check printed lines.
#ifndef HOST_TESTS_CAPTURED_OUTPUT_H_
#define HOST_TESTS_CAPTURED_OUTPUT_H_

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Gathers what is printed to a FILE* in a buffer that the C library grows, and cuts it into lines
// for a test to compare. Each call of Lines starts again from the first line, and text without a
// closing newline is not returned.
class CapturedOutput {
 public:
  CapturedOutput() : file_(open_memstream(&buffer_, &size_)) {}
  ~CapturedOutput() {
    std::fclose(file_);
    std::free(buffer_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  FILE* file() const { return file_; }

  std::vector<std::string> Lines() {
    // open_memstream brings buffer_ and size_ up to date only on a flush or close.
    std::fflush(file_);
    std::vector<std::string> lines;
    std::string text(buffer_, size_);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

 private:
  // Must stay declared before file_: the initialisers run in this order, and setting these later
  // would wipe what open_memstream stored.
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// The line without its leading timestamp field.
inline std::string WithoutTime(const std::string& line) {
  // The 9 characters are {"time":" and the cut ends after the comma, so the rest needs a new
  // opening brace.
  if (line.compare(0, 9, "{\"time\":\"") == 0) {
    size_t end = line.find("\",", 9);
    return "{" + line.substr(end + 2);
  }
  size_t blank = line.find(' ');
  return blank == std::string::npos ? line : line.substr(blank + 1);
}

#endif  // HOST_TESTS_CAPTURED_OUTPUT_H_
