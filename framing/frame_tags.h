// The two tags that frame every message of the server's stream, and the one
// byte of them the framer's scan stops at. Constants only; the framer and its
// scan derive every byte they test from these two.
#ifndef FRAMING_FRAME_TAGS_H_
#define FRAMING_FRAME_TAGS_H_

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kOpenTag = "<OMSG>";
inline constexpr std::string_view kCloseTag = "</OMSG>";

// Both tags end in the same kMarkFromEnd bytes; the first of them is the
// mark, so one test of the bytes after a mark serves both tags, and the
// bytes before it tell which tag it is.
inline constexpr size_t kMarkFromEnd = 4;
inline constexpr char kTagMark = kOpenTag[kOpenTag.size() - kMarkFromEnd];

#endif  // FRAMING_FRAME_TAGS_H_
