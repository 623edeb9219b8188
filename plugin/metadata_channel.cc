/*
 * Holds one channel's plain state: getters refuse a null target, setters overwrite.
 */
#include "plugin/metadata_channel.h"

CMetadataChannel::~CMetadataChannel() = default;

bool CMetadataChannel::GetSettings(std::vector<NameValuePair>* out) const {
  if (out == nullptr) return false;
  *out = settings_;
  return true;
}

// Replaces the whole list rather than merging by name, and checks nothing; the model's
// SetChannelSettings runs its validation first.
bool CMetadataChannel::SetSettings(const std::vector<NameValuePair>& settings) {
  settings_ = settings;
  return true;
}

bool CMetadataChannel::SetId(int64_t id) {
  id_ = id;
  return true;
}

bool CMetadataChannel::GetEnabled(bool* out) const {
  if (out == nullptr) return false;
  *out = enabled_;
  return true;
}

bool CMetadataChannel::SetEnabled(bool enabled) {
  enabled_ = enabled;
  return true;
}

bool CMetadataChannel::SetTypeId(const std::string& type_id) {
  if (type_id.empty()) return false;
  type_id_ = type_id;
  return true;
}
