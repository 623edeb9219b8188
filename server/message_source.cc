#include "server/message_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes,
                   std::string* error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = "cannot open replay file " + path + ": " + std::strerror(errno);
    return false;
  }
  char block[65536];
  size_t got = 0;
  bool ok = true;
  while ((got = std::fread(block, 1, sizeof(block), file)) > 0) {
    if (bytes->size() + got > MessageSource::kMaxReplayBytes) {
      *error = "replay file " + path + " is larger than " +
               std::to_string(MessageSource::kMaxReplayBytes) + " bytes";
      ok = false;
      break;
    }
    bytes->append(block, got);
  }
  if (ok && std::ferror(file)) {
    *error = "cannot read replay file " + path;
    ok = false;
  }
  std::fclose(file);
  return ok;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line + "\r\n");
    start = end + 1;
  }
  return lines;
}

}  // namespace

MessageSource::MessageSource(std::vector<int32_t> channels, uint32_t seed,
                             std::vector<std::string> items)
    : channels_(std::move(channels)), maker_(seed), items_(std::move(items)) {}

std::unique_ptr<MessageSource> MessageSource::Generated(
    std::vector<int32_t> channels, uint32_t seed) {
  return std::unique_ptr<MessageSource>(
      new MessageSource(std::move(channels), seed, {}));
}

std::unique_ptr<MessageSource> MessageSource::FromFile(const std::string& path,
                                                       bool raw,
                                                       std::string* error) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, error)) return nullptr;
  std::vector<std::string> items;
  if (raw) {
    if (!bytes.empty()) items.push_back(bytes);
  } else {
    items = SplitLines(bytes);
  }
  if (items.empty()) {
    *error = "replay file " + path + " holds no message";
    return nullptr;
  }
  return FromItems(std::move(items));
}

std::unique_ptr<MessageSource> MessageSource::FromItems(
    std::vector<std::string> items) {
  return std::unique_ptr<MessageSource>(
      new MessageSource({}, 0, std::move(items)));
}

bool MessageSource::Next(std::string* message) {
  if (!channels_.empty()) {
    *message = maker_.MakePlate(channels_[next_channel_]);
    next_channel_ = (next_channel_ + 1) % channels_.size();
    return true;
  }
  if (next_item_ >= items_.size()) return false;
  *message = items_[next_item_++];
  return true;
}
