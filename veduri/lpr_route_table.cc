/*
 * Keeps each top-level channel's number beside its id, so that finding a message's channels is a
 * walk over a small table.
 */
#include "veduri/lpr_route_table.h"

#include <new>

#include "sysutils/number_text.h"
#include "veduri/model_settings.h"

int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings) {
  int32_t global_id = 0;
  for (const NameValuePair& pair : settings) {
    if (pair.name == kGlobalIdSetting) global_id = AtoiSaturated(pair.value);
  }
  return global_id;
}

void LprRouteTable::Rebuild(const std::vector<CMetadataChannel>& channels) {
  routes_.clear();
  std::vector<NameValuePair> settings;
  for (const CMetadataChannel& channel : channels) {
    channel.GetSettings(&settings);
    // Channels with equal numbers each get a route, so one message can reach several.
    routes_.push_back({ChannelGlobalId(settings), channel.GetId()});
  }
}

void LprRouteTable::Numbers(std::vector<int32_t>* numbers) const {
  numbers->clear();
  // A push_back that throws leaves the vector as it was, so the numbers copied so far survive.
  try {
    for (const Route& route : routes_) numbers->push_back(route.number);
  } catch (const std::bad_alloc&) {
  }
}
