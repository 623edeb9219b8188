// The status record `--stats` prints once a second: the connection as the
// codes tell it, the model's state, totals, deliveries per channel in the
// last interval and the time since the last message. Pure; any thread.
#ifndef HOST_STATUS_LINE_H_
#define HOST_STATUS_LINE_H_

#include <cstdint>

#include "host/event_printer.h"
#include "host/output_record.h"

// "up" after 3601, "down" after 3600, "unknown" before any code.
const char* ConnectionName(int last_code);
// "stopped", "running", "starting"; "unknown" for another value.
const char* ModelStateName(int state);

// before: the totals at the previous status line; now_ms on the steady
// clock the totals use.
OutputRecord StatusRecord(const DeliveryTotals& now,
                          const DeliveryTotals& before, int model_state,
                          int64_t now_ms);

#endif  // HOST_STATUS_LINE_H_
