// The model's channel tree: the list of top-level channels, each holding its
// children. The model itself is the root, known by the model id that every
// call passes in. Owned by the model; no lock of its own, every call is made
// with the model's ModelLock held.
#ifndef PLUGIN_CHANNEL_TREE_H_
#define PLUGIN_CHANNEL_TREE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/metadata_channel.h"
#include "properties/name_value_pair.h"

class ChannelTree {
 public:
  using ChannelList = std::vector<CMetadataChannel>;
  // Gives a new channel its settings; called only when a channel is made.
  using DefaultSettings =
      std::function<std::vector<NameValuePair>(const std::string& type_id)>;

  enum class AddResult { kNoParent, kExists, kAdded };

  ChannelTree() = default;
  ChannelTree(const ChannelTree&) = delete;
  ChannelTree& operator=(const ChannelTree&) = delete;

  // Depth-first, pre-order from the top-level list: a channel's own id, then
  // its children, then its next sibling; the first match wins. The root is
  // never a match.
  CMetadataChannel* FindChannel(int64_t id);
  const CMetadataChannel* FindChannel(int64_t id) const;
  // The top-level list when parent_id is the model id, else the children of
  // the channel FindChannel gives; null when there is no such channel.
  ChannelList* FindChildList(int64_t parent_id, int64_t model_id);
  const ChannelList* FindChildList(int64_t parent_id, int64_t model_id) const;

  ChannelList& TopLevel() { return top_level_; }
  const ChannelList& TopLevel() const { return top_level_; }

  // The host's tree operations; false when the parent (or index) is unknown.
  bool ChildCount(int64_t parent_id, int64_t model_id, int* count) const;
  bool FindChild(int64_t parent_id, int64_t model_id, int64_t channel_id,
                 unsigned* index) const;
  bool GetChildId(int64_t parent_id, int64_t model_id, unsigned index,
                  int64_t* channel_id) const;
  bool SetChildId(int64_t parent_id, int64_t model_id, unsigned index,
                  int64_t new_id);
  // Appends an enabled channel of that id and type under the parent, unless a
  // sibling has the id already; writes the "[MDS Channel]" line of what it
  // did to standard output.
  AddResult Add(int64_t parent_id, int64_t model_id, int64_t channel_id,
                const std::string& type_id, const DefaultSettings& defaults);
  // Removes the first child of that id with its whole subtree.
  bool Remove(int64_t parent_id, int64_t model_id, int64_t channel_id);

 private:
  ChannelList top_level_;
};

#endif  // PLUGIN_CHANNEL_TREE_H_
