#include "veduri/lpr_route_table.h"

#include <new>

#include "veduri/lpr_router.h"

void LprRouteTable::Rebuild(const std::vector<CMetadataChannel>& channels) {
  routes_.clear();
  std::vector<NameValuePair> settings;
  for (const CMetadataChannel& channel : channels) {
    channel.GetSettings(&settings);
    routes_.push_back({ChannelGlobalId(settings), channel.GetId()});
  }
}

void LprRouteTable::Numbers(std::vector<int32_t>* numbers) const {
  numbers->clear();
  try {
    for (const Route& route : routes_) numbers->push_back(route.number);
  } catch (const std::bad_alloc&) {
  }
}
