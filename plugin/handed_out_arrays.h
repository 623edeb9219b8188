// The arrays of one kind that a model has handed to the host and not yet had
// back, each with its record count, so a free trusts neither the host's
// pointer nor its count; Free releases one array of its records. Owned by
// the model; REQUIRES the owner's lock.
#ifndef PLUGIN_HANDED_OUT_ARRAYS_H_
#define PLUGIN_HANDED_OUT_ARRAYS_H_

#include <cstddef>
#include <cstdint>
#include <map>

template <typename Record, void (*Free)(Record*, int32_t)>
class HandedOutArrays {
 public:
  HandedOutArrays() = default;
  HandedOutArrays(const HandedOutArrays&) = delete;
  HandedOutArrays& operator=(const HandedOutArrays&) = delete;

  // Gives a new array of `count` records to the host through *out and
  // *host_count once it is remembered; frees it and returns false when it
  // cannot be.
  bool HandOut(Record* array, int32_t count, Record** out,
               int* host_count) noexcept {
    if (!Keep(array, static_cast<size_t>(count))) {
      Free(array, count);
      return false;
    }
    *out = array;
    *host_count = count;
    return true;
  }

  // Takes back an array the host returns and frees all the records handed
  // out with it, whatever the host counts; *array becomes null. False for a
  // null or unknown array or a negative count; nothing is freed then.
  bool TakeBack(Record** array, int host_count) {
    if (array == nullptr || *array == nullptr || host_count < 0) return false;
    const auto it = records_.find(*array);
    if (it == records_.end()) return false;
    const size_t count = it->second;
    records_.erase(it);
    Free(*array, static_cast<int32_t>(count));
    *array = nullptr;
    return true;
  }

  size_t size() const { return records_.size(); }

 private:
  bool Keep(Record* array, size_t count) noexcept {
    if (array == nullptr) return false;
    try {
      return records_.emplace(array, count).second;
    } catch (...) {
      return false;
    }
  }

  std::map<const Record*, size_t> records_;
};

#endif  // PLUGIN_HANDED_OUT_ARRAYS_H_
