// The arrays of one kind that a model has handed to the host and not yet had
// back, each with its record count, so a free trusts neither the host's
// pointer nor its count. Owned by the model; REQUIRES the owner's lock.
#ifndef PLUGIN_HANDED_OUT_ARRAYS_H_
#define PLUGIN_HANDED_OUT_ARRAYS_H_

#include <cstddef>
#include <map>

template <typename Record>
class HandedOutArrays {
 public:
  HandedOutArrays() = default;
  HandedOutArrays(const HandedOutArrays&) = delete;
  HandedOutArrays& operator=(const HandedOutArrays&) = delete;

  // Remembers a new array of `count` records; false when it cannot.
  bool Keep(Record* array, size_t count) noexcept {
    if (array == nullptr) return false;
    try {
      return records_.emplace(array, count).second;
    } catch (...) {
      return false;  // the caller frees what it could not hand out
    }
  }

  // Forgets the array and sets *count to the records handed out with it,
  // whatever the host counts: the whole array goes back at once. False for a
  // null or unknown array or a negative count; nothing is forgotten then.
  bool Return(Record* array, int host_count, size_t* count) {
    if (array == nullptr || host_count < 0) return false;
    const auto it = records_.find(array);
    if (it == records_.end()) return false;
    *count = it->second;
    records_.erase(it);
    return true;
  }

  size_t size() const { return records_.size(); }

 private:
  std::map<const Record*, size_t> records_;
};

#endif  // PLUGIN_HANDED_OUT_ARRAYS_H_
