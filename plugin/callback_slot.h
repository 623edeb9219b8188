// A host callback and its context, always written and read together so that
// no reader sees the function of one registration with the context of
// another. Any thread; the lock is held only to copy the pair.
#ifndef PLUGIN_CALLBACK_SLOT_H_
#define PLUGIN_CALLBACK_SLOT_H_

#include "sysutils/critical_section.h"
#include "sysutils/thread_annotations.h"

template <typename Fn>
class CallbackSlot {
 public:
  CallbackSlot() = default;
  CallbackSlot(const CallbackSlot&) = delete;
  CallbackSlot& operator=(const CallbackSlot&) = delete;

  void Set(Fn fn, void* context) {
    SysUtils::ScopedLock lock(&lock_);
    fn_ = fn;
    context_ = context;
  }
  void Get(Fn* fn, void** context) const {
    SysUtils::ScopedLock lock(&lock_);
    *fn = fn_;
    *context = context_;
  }

 private:
  mutable SysUtils::CriticalSection lock_;
  Fn fn_ GUARDED_BY(lock_) = nullptr;
  void* context_ GUARDED_BY(lock_) = nullptr;
};

#endif  // PLUGIN_CALLBACK_SLOT_H_
