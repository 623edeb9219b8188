#include "veduri/lpr_router.h"

#include "properties/number_text.h"
#include "veduri/lpr_route_table.h"

int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings) {
  int32_t global_id = 0;
  for (const NameValuePair& pair : settings) {
    if (pair.name == kGlobalIdSetting) global_id = AtoiSaturated(pair.value);
  }
  return global_id;
}

void CollectTargets(const std::vector<CMetadataChannel>& channels,
                    int32_t number, std::vector<int64_t>* targets) {
  LprRouteTable table;
  table.Rebuild(channels);
  table.CollectTargets(number, targets);
}
