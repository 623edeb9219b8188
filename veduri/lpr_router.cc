/*
 * Turns a channel's settings into its number, scanning to the end so that a later pair overrides
 * an earlier one.
 */
#include "veduri/lpr_router.h"

#include "sysutils/number_text.h"
#include "veduri/model_settings.h"

int32_t ChannelGlobalId(const std::vector<NameValuePair>& settings) {
  int32_t global_id = 0;
  for (const NameValuePair& pair : settings) {
    if (pair.name == kGlobalIdSetting) global_id = AtoiSaturated(pair.value);
  }
  return global_id;
}
