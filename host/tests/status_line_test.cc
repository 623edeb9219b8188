/*
 * Checks the exact text and JSON that StatusRecord builds from two snapshots of delivery totals, a
 * model state code and a time in milliseconds, both after traffic and before any.
 */
#include "host/status_line.h"

#include <gtest/gtest.h>

#include "mds/plugin_model.h"

namespace {

TEST(StatusLineTest, ShowsRatesOfTheLastIntervalAndTheAgeOfTheLastMessage) {
  DeliveryTotals before;
  before.per_channel = {{101, 4}};
  DeliveryTotals now;
  now.messages = 9;
  now.deliveries = 10;
  // Channel 101 goes from 4 to 7, so 3 is expected; 102 is missing from the earlier snapshot and
  // counts from 0. The age is 6250 - 5000 = 1250 ms.
  now.per_channel = {{101, 7}, {102, 3}};
  now.last_code = kNotifyConnectionRestored;
  now.last_delivery_ms = 5000;
  EXPECT_EQ(StatusRecord(now, before, kModelRunning, 6250).Plain(),
            "stats connection=up state=running messages=9 deliveries=10 "
            "per_second=101:3,102:3 since_last_s=1.250");
  EXPECT_EQ(StatusRecord(now, before, kModelRunning, 6250).Json(),
            "{\"event\":\"stats\",\"connection\":\"up\",\"state\":\"running\","
            "\"messages\":9,\"deliveries\":10,\"per_second\":{\"101\":3,"
            "\"102\":3},\"since_last_s\":1.25}");
}

// With no channels the rate list is a dash, and with no message delivered the age field is left
// out.
TEST(StatusLineTest, BeforeAnyMessageOrCode) {
  EXPECT_EQ(StatusRecord(DeliveryTotals{}, DeliveryTotals{}, kModelStopped, 0)
                .Plain(),
            "stats connection=unknown state=stopped messages=0 deliveries=0 "
            "per_second=-");
  DeliveryTotals lost;
  lost.last_code = kNotifyConnectionLost;
  EXPECT_EQ(StatusRecord(lost, lost, kModelStarting, 0).Plain(),
            "stats connection=down state=starting messages=0 deliveries=0 "
            "per_second=-");
}

}  // namespace
