// The system's own words for an error code, as the tool programs print
// them; the Windows message of a code may hold inserts ("%1") that name
// the file or the object it is about.
#ifndef TOOLS_SYSTEM_MESSAGE_H_
#define TOOLS_SYSTEM_MESSAGE_H_

#include <string>

// TEXT with each insert (%1 to %99, with or without a !format!) replaced by
// SUBJECT; with an empty SUBJECT the insert is cut, with the blank before it.
// Other escapes, such as %%, stay as they are.
std::string FillInserts(const std::string& text, const std::string& subject);

// Windows: the system's message for CODE without its final line break,
// inserts filled with SUBJECT; empty when the system has none.
std::string SystemMessage(unsigned long code, const std::string& subject);

#endif  // TOOLS_SYSTEM_MESSAGE_H_
