/*
 * Looks up, adds, renumbers and removes channels in a tree where each channel holds its own list
 * of children. Operations that take a parent id first turn it into one list through FindChildList,
 * where the model's own id stands for the top level, and then work on that list by position. The
 * methods take no lock themselves, and a pointer they return leads into the tree, so it must not
 * be kept across a change to the lists.
 */
#include "plugin/channel_tree.h"

#include <cstdio>

#include "sysutils/diagnostic.h"

namespace {

// Goes depth first: a channel, then everything below it, then its next sibling. If an id occurs
// more than once in the tree, the first one in this order is returned.
const CMetadataChannel* Search(const ChannelTree::ChannelList& list,
                               int64_t id) {
  for (const CMetadataChannel& channel : list) {
    if (channel.GetId() == id) return &channel;
    const CMetadataChannel* found = Search(channel.GetChildren(), id);
    if (found != nullptr) return found;
  }
  return nullptr;
}

// The position of the first channel of that id in one list.
bool IndexOf(const ChannelTree::ChannelList& list, int64_t id, size_t* index) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].GetId() == id) {
      *index = i;
      return true;
    }
  }
  return false;
}

// The diagnostics show ids as upper-case hexadecimal without leading zeros.
unsigned long long Hex(int64_t id) {
  // The step through uint64_t keeps the bit pattern, so -1 prints as sixteen F digits.
  return static_cast<unsigned long long>(static_cast<uint64_t>(id));
}

}  // namespace

const CMetadataChannel* ChannelTree::FindChannel(int64_t id) const {
  return Search(top_level_, id);
}

CMetadataChannel* ChannelTree::FindChannel(int64_t id) {
  return const_cast<CMetadataChannel*>(
      static_cast<const ChannelTree*>(this)->FindChannel(id));
}

const ChannelTree::ChannelList* ChannelTree::FindChildList(
    int64_t parent_id, int64_t model_id) const {
  // Tested before the search, so a channel that carries the model's id is not reachable as a
  // parent.
  if (parent_id == model_id) return &top_level_;
  const CMetadataChannel* parent = FindChannel(parent_id);
  return parent == nullptr ? nullptr : &parent->GetChildren();
}

ChannelTree::ChannelList* ChannelTree::FindChildList(int64_t parent_id,
                                                     int64_t model_id) {
  return const_cast<ChannelList*>(
      static_cast<const ChannelTree*>(this)->FindChildList(parent_id,
                                                           model_id));
}

// An unknown parent gives false with a count of 0, a parent without children gives true with 0;
// only the result tells them apart.
bool ChannelTree::ChildCount(int64_t parent_id, int64_t model_id,
                             int* count) const {
  const ChannelList* list = FindChildList(parent_id, model_id);
  *count = list == nullptr ? 0 : static_cast<int>(list->size());
  return list != nullptr;
}

bool ChannelTree::FindChild(int64_t parent_id, int64_t model_id,
                            int64_t channel_id, unsigned* index) const {
  const ChannelList* list = FindChildList(parent_id, model_id);
  size_t position = 0;
  // On failure *index is left untouched, so callers must check the result before using it.
  if (list == nullptr || !IndexOf(*list, channel_id, &position)) return false;
  *index = static_cast<unsigned>(position);
  return true;
}

bool ChannelTree::GetChildId(int64_t parent_id, int64_t model_id,
                             unsigned index, int64_t* channel_id) const {
  const ChannelList* list = FindChildList(parent_id, model_id);
  if (list == nullptr || index >= list->size()) return false;
  *channel_id = (*list)[index].GetId();
  return true;
}

bool ChannelTree::SetChildId(int64_t parent_id, int64_t model_id,
                             unsigned index, int64_t new_id) {
  ChannelList* list = FindChildList(parent_id, model_id);
  if (list == nullptr || index >= list->size()) return false;
  return (*list)[index].SetId(new_id);
}

ChannelTree::AddResult ChannelTree::Add(int64_t parent_id, int64_t model_id,
                                        int64_t channel_id,
                                        const std::string& type_id,
                                        const DefaultSettings& defaults) {
  ChannelList* list = FindChildList(parent_id, model_id);
  if (list == nullptr) return AddResult::kNoParent;
  size_t existing = 0;
  // Compares siblings only; the same id under another parent does not stop the add.
  if (IndexOf(*list, channel_id, &existing)) {
    SysUtils::WriteDiagnostic(
        stdout, "[MDS Channel] CID: [%llX] already exists\n", Hex(channel_id));
    return AddResult::kExists;
  }
  CMetadataChannel channel;
  channel.SetId(channel_id);
  channel.SetTypeId(type_id);  // an empty type id stays empty
  // An empty defaults function is allowed and leaves the settings as the new channel was
  // constructed.
  if (defaults) channel.SetSettings(defaults(type_id));
  list->push_back(std::move(channel));
  SysUtils::WriteDiagnostic(
      stdout, "[MDS Channel]:[%llX] CID: [%llX] Size:[%u]\n", Hex(parent_id),
      Hex(channel_id), static_cast<unsigned>(list->size()));
  return AddResult::kAdded;
}

bool ChannelTree::Remove(int64_t parent_id, int64_t model_id,
                         int64_t channel_id) {
  ChannelList* list = FindChildList(parent_id, model_id);
  size_t position = 0;
  if (list == nullptr || !IndexOf(*list, channel_id, &position)) return false;
  // Takes the channel out together with the children it holds. Later siblings move down by one, so
  // indexes obtained before are stale: after removing position 1 of 3, the channel from position 2
  // is at 1.
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}
