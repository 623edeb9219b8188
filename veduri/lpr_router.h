// Chooses the channels a plate message belongs to. Pure; the caller holds the
// model's lock over the channel list it passes in.
#ifndef VEDURI_LPR_ROUTER_H_
#define VEDURI_LPR_ROUTER_H_

#include <cstdint>
#include <vector>

#include "plugin/metadata_channel.h"
#include "properties/name_value_pair.h"

// The setting that ties a channel to the server's channel numbering.
inline constexpr char kGlobalIdSetting[] = "VedUriEditGlobalID";

// The channel's "VedUriEditGlobalID" read as a number: the last pair of that
// name counts; none gives 0.
int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings);

// Appends, in list order, the ids of the channels whose global id equals
// number. Only the given list is visited, not the children, and the enabled
// flag is not looked at. The model keeps an LprRouteTable instead of reading
// every channel's settings for each message.
void CollectTargets(const std::vector<CMetadataChannel>& channels,
                    int32_t number, std::vector<int64_t>* targets);

#endif  // VEDURI_LPR_ROUTER_H_
