/*
 * Rebuilds the routes from nothing, one per channel in list order, passing the same settings
 * vector to each GetSettings call.
 */
#include "veduri/lpr_route_table.h"

#include "veduri/lpr_router.h"

void LprRouteTable::Rebuild(const std::vector<CMetadataChannel>& channels) {
  routes_.clear();
  std::vector<NameValuePair> settings;
  for (const CMetadataChannel& channel : channels) {
    channel.GetSettings(&settings);
    routes_.push_back({ChannelGlobalId(settings), channel.GetId()});
  }
}
