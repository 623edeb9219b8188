// The answers a machine gives without its resolver: numeric IPv4 text and
// the hosts file ("address name alias ...", '#' starts a comment), each read
// as the system's own lookup reads it. Pure functions; any thread.
#ifndef SYSUTILS_HOSTS_FILE_H_
#define SYSUTILS_HOSTS_FILE_H_

#include <string>

namespace SysUtils {

// True for a host text the system's lookup takes as a number, with *address
// set to its dotted form. As inet_aton reads it, the whole text: one to four
// parts split by dots, each decimal, octal after a leading 0 or hexadecimal
// after 0x, the last filling the bytes left ("127.1", "2130706433"), so
// "127.0.0.010" is 127.0.0.8.
bool ParseIPv4(const std::string& text, std::string* address);
// True for an address of a hosts file line, which the system takes only in
// the strict form: four decimal parts of 0 to 255 without leading zeros.
bool ParseDottedIPv4(const std::string& text, std::string* address);
// True when two host names are one: letter case and a final dot (the
// absolute form: "lpr.example." is "lpr.example") aside.
bool SameHostName(const std::string& a, const std::string& b);
// Dotted text of an address given as its four bytes, first byte first.
std::string FormatIPv4(const unsigned char bytes[4]);
// True when a line of hosts_text names host (letter case and a final dot
// aside) with an IPv4 address; the first such line wins. As the system's
// resolver reads it, a line ends at its '\n' and its entry at a '#' or a NUL
// byte.
bool FindInHostsText(const std::string& hosts_text, const std::string& host,
                     std::string* address);
// FindInHostsText over the file at path; false when it cannot be read.
bool FindInHostsFile(const std::string& path, const std::string& host,
                     std::string* address);

}  // namespace SysUtils

#endif  // SYSUTILS_HOSTS_FILE_H_
