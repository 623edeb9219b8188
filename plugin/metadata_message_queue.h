// DESIGN
// The model's first-in first-out list of start and stop requests, kept in the
// std::vector it derives from (few wait at once, so taking the front is
// cheap). Host threads, the receiver thread and the worker's own restart post
// at the end; only the worker takes from the front, one request per cycle.
// The queue has no lock of its own: the start/stop machine's machine_lock_
// guards every call, and is held only for the append, the take or the
// withdrawal, never while a request is handled. No capacity limit, nothing is
// dropped. A poster that waits gives its own completion event; the worker
// signals it once after handling, and a poster that stops waiting withdraws
// its request first, so no event is ever signalled after its poster has
// destroyed it. Messages still queued when the queue is destroyed are
// discarded unhandled and unsignalled.
#ifndef PLUGIN_METADATA_MESSAGE_QUEUE_H_
#define PLUGIN_METADATA_MESSAGE_QUEUE_H_

#include <cstdint>
#include <vector>

#include "plugin/metadata_message.h"
#include "sysutils/apr_cond.h"

class CMetadataMessageQueue : public std::vector<CMetadataMessage> {
 public:
  CMetadataMessageQueue() = default;
  CMetadataMessageQueue(const CMetadataMessageQueue&) = delete;
  CMetadataMessageQueue& operator=(const CMetadataMessageQueue&) = delete;
  virtual ~CMetadataMessageQueue();

  // Appends a request of that type carrying that completion event (or none).
  void Post(int32_t type, SysUtils::AprCond* completion);
  // Moves the oldest request into *out; false when the queue is empty.
  bool Take(CMetadataMessage* out);
  // Removes the request that carries this event; false when none does (it has
  // been taken). A null event withdraws nothing.
  bool Withdraw(const SysUtils::AprCond* completion);
};

#endif  // PLUGIN_METADATA_MESSAGE_QUEUE_H_
