// Reads the number a channel answers to from its settings. Pure; the route
// table calls it for every channel under the model's lock.
#ifndef VEDURI_LPR_ROUTER_H_
#define VEDURI_LPR_ROUTER_H_

#include <cstdint>
#include <vector>

#include "properties/name_value_pair.h"

// The channel's "VedUriEditGlobalID" read as a number: the last pair of that
// name counts; none gives 0.
int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings);

#endif  // VEDURI_LPR_ROUTER_H_
