/*
 * Keeps a register of the threads that have a live OwnThreadMark, so that code can ask whether it
 * runs on one. The marks are themselves the nodes of doubly linked lists, joined on construction
 * and left on destruction. A hash of the thread id picks the list, and each list has its own lock.
 */
#include "sysutils/own_thread_mark.h"

#include "sysutils/apr_root.h"

namespace SysUtils {

namespace {

// Null only once the root has ended, with the library: nothing is marked then.
OwnThreadMarks* Marks() {
  AprRoot* root = AprRoot::Instance();
  return root != nullptr ? root->Marks() : nullptr;
}

}  // namespace

OwnThreadMark::OwnThreadMark()
    : thread_(std::this_thread::get_id()), previous_(nullptr), next_(nullptr) {
  if (OwnThreadMarks* marks = Marks()) marks->Add(this);
}

OwnThreadMark::~OwnThreadMark() {
  if (OwnThreadMarks* marks = Marks()) marks->Remove(this);
}

bool OwnThreadMark::OnMarkedThread() {
  OwnThreadMarks* marks = Marks();
  return marks != nullptr && marks->Holds(std::this_thread::get_id());
}

OwnThreadMarks::Shard& OwnThreadMarks::ShardOf(std::thread::id thread) const {
  return shards_[std::hash<std::thread::id>()(thread) % kShards];
}

void OwnThreadMarks::Add(OwnThreadMark* mark) {
  Shard& shard = ShardOf(mark->thread_);
  ScopedLock lock(&shard.lock);
  mark->previous_ = nullptr;
  mark->next_ = shard.first;
  if (shard.first != nullptr) shard.first->previous_ = mark;
  shard.first = mark;
}

void OwnThreadMarks::Remove(OwnThreadMark* mark) {
  // Found by the id stored at construction, so a mark leaves the list it joined even when
  // destroyed on another thread.
  Shard& shard = ShardOf(mark->thread_);
  ScopedLock lock(&shard.lock);
  // The mark must be in the list: one without a predecessor is taken for its head.
  if (mark->previous_ != nullptr) {
    mark->previous_->next_ = mark->next_;
  } else {
    shard.first = mark->next_;
  }
  if (mark->next_ != nullptr) mark->next_->previous_ = mark->previous_;
  mark->previous_ = nullptr;
  mark->next_ = nullptr;
}

bool OwnThreadMarks::Holds(std::thread::id thread) const {
  Shard& shard = ShardOf(thread);
  ScopedLock lock(&shard.lock);
  for (const OwnThreadMark* mark = shard.first; mark != nullptr;
       mark = mark->next_) {
    // Different threads can share a shard, so the id itself decides.
    if (mark->thread_ == thread) return true;
  }
  return false;
}

}  // namespace SysUtils
