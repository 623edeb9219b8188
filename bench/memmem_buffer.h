// The minimal clients' read buffer: reads land in Space(), Commit frames
// what is whole with the bare memmem scan and hands each message to a
// DeliveryLog, keeping the start of an unfinished one. One reading thread.
#ifndef BENCH_MEMMEM_BUFFER_H_
#define BENCH_MEMMEM_BUFFER_H_

#include <cstddef>
#include <memory>

#include "bench/delivery_log.h"

class MemmemBuffer {
 public:
  explicit MemmemBuffer(size_t size);
  MemmemBuffer(const MemmemBuffer&) = delete;
  MemmemBuffer& operator=(const MemmemBuffer&) = delete;

  char* Space() { return buffer_.get() + kept_; }
  size_t SpaceSize() const { return size_ - kept_; }
  void Commit(size_t received, DeliveryLog* log);
  // Forgets what is kept, as after a new connection.
  void Clear() { kept_ = 0; }

 private:
  const size_t size_;
  const std::unique_ptr<char[]> buffer_;
  size_t kept_ = 0;
};

#endif  // BENCH_MEMMEM_BUFFER_H_
