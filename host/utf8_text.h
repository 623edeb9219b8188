// Byte texts from the plug-in seen as UTF-8: whether they are valid, a form
// safe to print on one line, and base64 for bytes JSON cannot carry. Pure;
// any thread.
#ifndef HOST_UTF8_TEXT_H_
#define HOST_UTF8_TEXT_H_

#include <string>
#include <string_view>

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// What PrintableText makes of a backslash: \\, so that every \xNN reads as
// an escape, or itself, for a path that must read as the system writes it.
enum class Backslash { kDoubled, kKept };

// The bytes as one printable line: valid UTF-8 characters from U+00A0 up
// pass unchanged; ASCII controls, DEL, C1 controls and every byte of an
// invalid sequence become \xNN; a backslash becomes \\ unless kept.
std::string PrintableText(std::string_view bytes,
                          Backslash backslash = Backslash::kDoubled);

// Standard base64 with padding.
std::string Base64(std::string_view bytes);

#endif  // HOST_UTF8_TEXT_H_
