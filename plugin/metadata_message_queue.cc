/*
 * Keeps the requests in posting order in the vector itself: Post appends, Take removes the front,
 * Withdraw searches by event.
 */
#include "plugin/metadata_message_queue.h"

CMetadataMessageQueue::~CMetadataMessageQueue() = default;

void CMetadataMessageQueue::Post(int32_t type, SysUtils::AprCond* completion) {
  CMetadataMessage message;
  message.Init(type, completion);
  push_back(message);
}

bool CMetadataMessageQueue::Take(CMetadataMessage* out) {
  if (empty()) return false;
  *out = front();
  erase(begin());
  return true;
}

bool CMetadataMessageQueue::Withdraw(const SysUtils::AprCond* completion) {
  if (completion == nullptr) return false;
  for (auto it = begin(); it != end(); ++it) {
    if (it->GetCompletion() == completion) {
      erase(it);
      // Leaves at once, because the erase has invalidated the loop's iterator.
      return true;
    }
  }
  return false;
}
