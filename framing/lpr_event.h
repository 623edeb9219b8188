// Reading the elements of one server message: the keep-alive check and the
// channel number and post id used for routing. Pure functions; any thread.
#ifndef FRAMING_LPR_EVENT_H_
#define FRAMING_LPR_EVENT_H_

#include <cstdint>
#include <string>
#include <string_view>

// True when the text between the first "<Event>" and the first "</Event>" is
// exactly "WatchDog" (letter case, spaces and line breaks all count).
bool IsWatchDog(std::string_view message);

// True when both tags occur; then *content is the text between the end of
// the first open_tag and the first close_tag, without carriage returns, line
// feeds and spaces (empty when close_tag begins before open_tag ends).
// Otherwise *content stays as it was. The rule that ParseChannelAndPostId
// keeps in one pass: routing uses that one, and the tests and the fuzzer
// hold the two equal.
bool ExtractTagText(std::string_view text, std::string_view open_tag,
                    std::string_view close_tag, std::string* content);

// True when both the "<channel>" and the "<PostId>" element occur. Each one
// found is stored even when the other is missing: *channel as atoi reads its
// content (saturating beyond 32 bits), *post_id as its content unless
// post_id is null. One pass, and without post_id nothing is allocated.
bool ParseChannelAndPostId(std::string_view text, int32_t* channel,
                           std::string* post_id);

#endif  // FRAMING_LPR_EVENT_H_
