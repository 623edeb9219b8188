// Marks the calling thread as one of the plug-in's own for its lifetime: the
// kit's workers mark theirs, and a model marks a thread while it delivers to
// it. A waiting call made on a marked thread could close a cycle with another
// marked thread (each waiting for the other), so the model asks here before
// it waits. Lives on the stack of the thread it marks; any thread may ask.
#ifndef SYSUTILS_OWN_THREAD_MARK_H_
#define SYSUTILS_OWN_THREAD_MARK_H_

#include <thread>

#include "sysutils/critical_section.h"
#include "sysutils/thread_annotations.h"

namespace SysUtils {

class OwnThreadMark {
 public:
  OwnThreadMark();
  ~OwnThreadMark();
  OwnThreadMark(const OwnThreadMark&) = delete;
  OwnThreadMark& operator=(const OwnThreadMark&) = delete;

  // True when the calling thread holds a mark.
  static bool OnMarkedThread();

 private:
  friend class OwnThreadMarks;

  const std::thread::id thread_;
  OwnThreadMark* previous_;
  OwnThreadMark* next_;
};

// The record of the marks alive in the process: a list through the marks
// themselves, so marking allocates nothing and cannot fail. The runtime root
// owns it (no thread-local storage, which a library unloaded and loaded
// again would have to give back). Any thread.
class OwnThreadMarks {
 public:
  OwnThreadMarks() : first_(nullptr) {}
  OwnThreadMarks(const OwnThreadMarks&) = delete;
  OwnThreadMarks& operator=(const OwnThreadMarks&) = delete;

  void Add(OwnThreadMark* mark);
  void Remove(OwnThreadMark* mark);
  bool Holds(std::thread::id thread) const;

 private:
  mutable CriticalSection lock_;
  OwnThreadMark* first_ GUARDED_BY(lock_);
};

}  // namespace SysUtils

#endif  // SYSUTILS_OWN_THREAD_MARK_H_
