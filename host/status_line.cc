/*
 * Turns two snapshots of running totals into one stats record, naming the connection and model
 * state and subtracting the earlier channel counts from the present ones.
 */
#include "host/status_line.h"

#include <string>

#include "mds/plugin_model.h"

const char* ConnectionName(int last_code) {
  switch (last_code) {
    case kNotifyConnectionRestored:
      return "up";
    case kNotifyConnectionLost:
      return "down";
    default:
      return "unknown";
  }
}

const char* ModelStateName(int state) {
  switch (state) {
    case kModelStopped:
      return "stopped";
    case kModelRunning:
      return "running";
    case kModelStarting:
      return "starting";
    default:
      return "unknown";
  }
}

OutputRecord StatusRecord(const DeliveryTotals& now,
                          const DeliveryTotals& before, int model_state,
                          int64_t now_ms) {
  std::map<std::string, int64_t> last_interval;
  for (const auto& entry : now.per_channel) {
    auto earlier = before.per_channel.find(entry.first);
    // A channel absent from the earlier snapshot counts from zero: 5 now gives 5, while 12 now and
    // 9 before give 3. The difference is not divided by time, so per_second relies on snapshots a
    // second apart.
    const int64_t was =
        earlier == before.per_channel.end() ? 0 : earlier->second;
    last_interval[std::to_string(entry.first)] = entry.second - was;
  }
  OutputRecord record("stats");
  record.Text("connection", ConnectionName(now.last_code))
      .Text("state", ModelStateName(model_state))
      .Number("messages", now.messages)
      .Number("deliveries", now.deliveries)
      .Counts("per_second", last_interval);
  // A negative time leaves the field out; a delivery 2500 ms ago shows as 2.500.
  if (now.last_delivery_ms >= 0) {
    record.Decimal("since_last_s",
                   static_cast<double>(now_ms - now.last_delivery_ms) / 1000.0);
  }
  return record;
}
