// The answers a machine gives without its resolver: numeric IPv4 text, the
// hosts file ("address name alias ...", '#' starts a comment), and the texts
// no resolver need be asked since they are no host names. Pure functions;
// any thread.
#ifndef SYSUTILS_HOSTS_FILE_H_
#define SYSUTILS_HOSTS_FILE_H_

#include <string>

namespace SysUtils {

// True for dotted IPv4 text (four decimal parts, 0 to 255), with *address set
// to its plain form ("127.000.0.1" gives "127.0.0.1").
bool ParseIPv4(const std::string& text, std::string* address);
// True for a text a resolver can be asked, by RFC 1123's syntax: dot-separated
// labels of 1 to 63 letters, digits and hyphens, neither first nor last a
// hyphen, at most 253 bytes, one final dot allowed (the absolute form), and
// the last label not all digits, which only a number in some other form has.
bool IsHostName(const std::string& text);
// Dotted text of an address given as its four bytes, first byte first.
std::string FormatIPv4(const unsigned char bytes[4]);
// True when a line of hosts_text names host (letter case aside) with an IPv4
// address; the first such line wins. As the system's resolver reads it, a
// line ends at its '\n' and its entry at a '#' or a NUL byte.
bool FindInHostsText(const std::string& hosts_text, const std::string& host,
                     std::string* address);
// FindInHostsText over the file at path; false when it cannot be read.
bool FindInHostsFile(const std::string& path, const std::string& host,
                     std::string* address);

}  // namespace SysUtils

#endif  // SYSUTILS_HOSTS_FILE_H_
