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

void OwnThreadMarks::Add(OwnThreadMark* mark) {
  ScopedLock lock(&lock_);
  mark->previous_ = nullptr;
  mark->next_ = first_;
  if (first_ != nullptr) first_->previous_ = mark;
  first_ = mark;
}

void OwnThreadMarks::Remove(OwnThreadMark* mark) {
  ScopedLock lock(&lock_);
  if (mark->previous_ != nullptr) {
    mark->previous_->next_ = mark->next_;
  } else {
    first_ = mark->next_;
  }
  if (mark->next_ != nullptr) mark->next_->previous_ = mark->previous_;
  mark->previous_ = nullptr;
  mark->next_ = nullptr;
}

bool OwnThreadMarks::Holds(std::thread::id thread) const {
  ScopedLock lock(&lock_);
  for (const OwnThreadMark* mark = first_; mark != nullptr;
       mark = mark->next_) {
    if (mark->thread_ == thread) return true;
  }
  return false;
}

}  // namespace SysUtils
