// One channel of the host's channel tree: its id, enabled flag, type id,
// settings and child channels. A value class whose copies are deep. No lock of
// its own: the model's ModelLock guards every channel it holds.
#ifndef PLUGIN_METADATA_CHANNEL_H_
#define PLUGIN_METADATA_CHANNEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "properties/name_value_pair.h"

class CMetadataChannel {
 public:
  // The id of a channel whose id was never set.
  static constexpr int64_t kNoId = -1;

  CMetadataChannel() = default;
  CMetadataChannel(const CMetadataChannel&) = default;
  CMetadataChannel& operator=(const CMetadataChannel&) = default;
  CMetadataChannel(CMetadataChannel&&) = default;
  CMetadataChannel& operator=(CMetadataChannel&&) = default;

  // The virtual operations, in table order.
  virtual ~CMetadataChannel();
  // *out becomes a copy of the settings.
  virtual bool GetSettings(std::vector<NameValuePair>* out) const;
  virtual bool SetSettings(const std::vector<NameValuePair>& settings);

  int64_t GetId() const { return id_; }
  bool SetId(int64_t id);
  bool GetEnabled(bool* out) const;
  bool SetEnabled(bool enabled);
  std::string GetTypeId() const { return type_id_; }
  // An empty text is refused: false, the type id stays as it was.
  bool SetTypeId(const std::string& type_id);
  // The list itself: changes through it change this channel.
  std::vector<CMetadataChannel>& GetChildren() { return children_; }
  const std::vector<CMetadataChannel>& GetChildren() const { return children_; }

 private:
  int64_t id_ = kNoId;
  bool enabled_ = true;
  std::string type_id_;
  std::vector<NameValuePair> settings_;
  std::vector<CMetadataChannel> children_;
};

#endif  // PLUGIN_METADATA_CHANNEL_H_
