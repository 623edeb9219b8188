// Wall-clock timestamps for the tool programs' output and messages.
#ifndef TOOLS_UTC_TIME_H_
#define TOOLS_UTC_TIME_H_

#include <cstdint>
#include <string>

// Milliseconds since 1970-01-01 UTC.
int64_t NowUnixMs();

// "2024-05-01T12:00:00.123Z".
std::string FormatUtcTimestamp(int64_t unix_ms);

#endif  // TOOLS_UTC_TIME_H_
