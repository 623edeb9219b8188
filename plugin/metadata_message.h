// One request to the model's worker: a type and the event its poster waits
// on. Copied by value into and out of the request queue, a std::vector of
// this class, so a class derived from it would be cut down to this one:
// requests differ by type, never by class, whatever the virtual destructor
// suggests. The poster owns the event, the worker only signals it.
#ifndef PLUGIN_METADATA_MESSAGE_H_
#define PLUGIN_METADATA_MESSAGE_H_

#include <cstdint>

#include "sysutils/apr_cond.h"

// The request types, as GetType gives them.
constexpr int32_t kMessageNone = 0;
constexpr int32_t kMessageStart = 1;
constexpr int32_t kMessageStop = 2;

class CMetadataMessage {
 public:
  CMetadataMessage() = default;
  CMetadataMessage(const CMetadataMessage&) = default;
  CMetadataMessage& operator=(const CMetadataMessage&) = default;
  virtual ~CMetadataMessage() = default;

  void Init(int32_t type, SysUtils::AprCond* completion) {
    type_ = type;
    completion_ = completion;
  }
  int32_t GetType() const { return type_; }
  SysUtils::AprCond* GetCompletion() const { return completion_; }

  // Marks the request handled and releases its poster, once.
  void Complete() {
    type_ = kMessageNone;
    if (completion_ != nullptr) {
      completion_->Signal();
      completion_ = nullptr;
    }
  }

 private:
  int32_t type_ = kMessageNone;
  SysUtils::AprCond* completion_ = nullptr;  // not owned
};

#endif  // PLUGIN_METADATA_MESSAGE_H_
