// Supplies the plate messages a feeder sends, one at a time: generated round
// robin over a list of channel numbers, or replayed from a file. Used by one
// thread.
#ifndef SERVER_MESSAGE_SOURCE_H_
#define SERVER_MESSAGE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/plate_message.h"

class MessageSource {
 public:
  // Largest replay file read; a bigger one is refused.
  static constexpr size_t kMaxReplayBytes = 16 * 1024 * 1024;

  // With no channels, Next gives nothing.
  static std::unique_ptr<MessageSource> Generated(std::vector<int32_t> channels,
                                                  uint32_t seed);
  // raw false: every non-empty line (without its line end) is one message,
  // sent with CRLF. raw true: the whole file is one chunk, sent unchanged.
  static std::unique_ptr<MessageSource> FromFile(const std::string& path,
                                                 bool raw, std::string* error);
  // Replays the given items in order, each sent unchanged.
  static std::unique_ptr<MessageSource> FromItems(
      std::vector<std::string> items);

  // The next message; false when a replay has been used up.
  bool Next(std::string* message);

 private:
  MessageSource(std::vector<int32_t> channels, uint32_t seed,
                std::vector<std::string> items);

  const std::vector<int32_t> channels_;  // empty when replaying
  PlateMessageMaker maker_;
  size_t next_channel_ = 0;
  const std::vector<std::string> items_;
  size_t next_item_ = 0;
};

#endif  // SERVER_MESSAGE_SOURCE_H_
