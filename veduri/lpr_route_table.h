// The top-level channels' numbers in tree order, so that routing a message
// reads no channel settings. Owned by the model and guarded by its
// ModelLock: rebuilt by every change to the channels or their settings.
#ifndef VEDURI_LPR_ROUTE_TABLE_H_
#define VEDURI_LPR_ROUTE_TABLE_H_

#include <cstdint>
#include <vector>

#include "plugin/metadata_channel.h"
#include "properties/name_value_pair.h"

// The channel's "VedUriEditGlobalID" read as a number: the last pair of that
// name counts; none gives 0. Pure.
int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings);

class LprRouteTable {
 public:
  LprRouteTable() = default;
  LprRouteTable(const LprRouteTable&) = delete;
  LprRouteTable& operator=(const LprRouteTable&) = delete;

  // Each channel of the list (not its children, enabled or not) with its
  // "VedUriEditGlobalID" as ChannelGlobalId reads it.
  void Rebuild(const std::vector<CMetadataChannel>& channels);

  // Appends, in list order, the ids of the channels whose number equals
  // number.
  void CollectTargets(int32_t number, std::vector<int64_t>* targets) const {
    for (const Route& route : routes_) {
      if (route.number == number) targets->push_back(route.channel_id);
    }
  }

  // The numbers the channels answer to, in list order; fewer when memory
  // runs out, never an exception.
  void Numbers(std::vector<int32_t>* numbers) const;

 private:
  struct Route {
    int32_t number;
    int64_t channel_id;
  };

  std::vector<Route> routes_;
};

#endif  // VEDURI_LPR_ROUTE_TABLE_H_
