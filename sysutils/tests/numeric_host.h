// The system's own reading of a numeric host text, asked with a flag that
// forbids any query, for tests that set the kit's reading beside it. One
// implementation in unix/, one in win32/.
#ifndef SYSUTILS_TESTS_NUMERIC_HOST_H_
#define SYSUTILS_TESTS_NUMERIC_HOST_H_

#include <string>

namespace SysUtils {

// True when getaddrinfo takes text as an IPv4 number, with *address set to
// its dotted form.
bool SystemReadsNumericIPv4(const std::string& text, std::string* address);

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_NUMERIC_HOST_H_
