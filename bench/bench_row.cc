/*
 * Writes rows as tab separated lines, passing text through Clean and numbers through Number, so
 * that a field is neither empty nor split.
 */
#include "bench/bench_row.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Tabs and line ends would break the line format.
std::string Clean(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text.empty() ? "-" : text;
}

std::string Number(double value) {
  if (std::isnan(value)) return "-";
  char text[64];
  // Six significant digits: 1234567 becomes 1.23457e+06.
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

}  // namespace

bool AppendBenchRows(const std::string& path,
                     const std::vector<BenchRow>& rows) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "a"));
  if (!file) return false;
  for (const BenchRow& row : rows) {
    std::fprintf(file.get(), "%s\t%s\t%s\t%s\t%s\n", Clean(row.figure).c_str(),
                 Number(row.value).c_str(), Clean(row.unit).c_str(),
                 Clean(row.baseline).c_str(),
                 Number(row.baseline_value).c_str());
  }
  // fprintf may only fill the buffer, so a full disk can show up first at this flush.
  return std::fflush(file.get()) == 0;
}
