// What the plug-in's trace counts, as mds_host shows it: the stand-in sees
// the plug-in only through the host interface, so it has the trace written
// to a file (VEDURIMDS_TRACE) and reads the last counts line from it. Made in
// the program before the library is loaded; main thread only.
#ifndef HOST_TRACE_COUNTS_H_
#define HOST_TRACE_COUNTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/output_record.h"
#include "tunables/tunables.h"

class TraceCounts {
 public:
  // The trace's variable, as the plug-in reads it.
  static constexpr const char* kVariable = Tunables::kTraceVariable;

  // When the variable already names a file, reads that one from its present
  // end; when it is unset and private_file is true, points it at a file of
  // its own, removed again by the destructor. Otherwise ("0", "1") there is
  // nothing to read.
  static std::unique_ptr<TraceCounts> Open(bool private_file);
  TraceCounts(std::string path, bool owned);
  ~TraceCounts();
  TraceCounts(const TraceCounts&) = delete;
  TraceCounts& operator=(const TraceCounts&) = delete;

  // Reads the lines written since the last call.
  void Poll();
  // received, unrouted, last_unrouted (once there is one), unaddressed,
  // keepalives, losses, reconnections, as of the last counts line read;
  // nothing before the first (the plug-in writes one at its first
  // connection attempt).
  void AddTo(OutputRecord* record) const;

  // The figures of one counts line ("... counts key=value ..."); false for
  // another line. Unknown keys are kept, "-" is left out.
  static bool ParseCountsLine(const std::string& line,
                              std::map<std::string, int64_t>* counts);

 private:
  const std::string path_;
  const bool owned_;
  int64_t offset_;       // how far the file has been read
  std::string partial_;  // a line not yet ended
  std::map<std::string, int64_t> counts_;
};

// The process environment, as the plug-in reads it (platform files).
bool ReadProcessEnvironment(const char* name, std::string* value);
bool SetProcessEnvironment(const char* name, const std::string& value);

#endif  // HOST_TRACE_COUNTS_H_
