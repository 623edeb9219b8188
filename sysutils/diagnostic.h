// The plug-in's own diagnostic lines: to a stream and to the platform's debug
// output. Any thread.
#ifndef SYSUTILS_DIAGNOSTIC_H_
#define SYSUTILS_DIAGNOSTIC_H_

#include <cstdio>

#if defined(__GNUC__) && !defined(__clang__)
#define SYSUTILS_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define SYSUTILS_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif

namespace SysUtils {

// Writes one of the plug-in's own diagnostic lines, formatted printf-style,
// to stream (stdout or stderr) and flushes it; the same text also goes to
// DebugOutput. Can be called in any thread.
void WriteDiagnostic(std::FILE* stream, const char* format, ...) noexcept
    SYSUTILS_PRINTF_FORMAT(2, 3);

// Hands a line to the platform's debug-output channel, which a host without
// a console still has (OutputDebugStringA on Windows); nothing elsewhere.
void DebugOutput(const char* line) noexcept;

}  // namespace SysUtils

#endif  // SYSUTILS_DIAGNOSTIC_H_
