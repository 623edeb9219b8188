/*
 * Puts each read behind the bytes kept from the last one, frames them together and moves the
 * unfinished tail to the front for the next read to extend.
 */
#include "bench/memmem_buffer.h"

#include <cstring>

#include "bench/bench_message.h"

MemmemBuffer::MemmemBuffer(size_t size)
    : size_(size), buffer_(new char[size]) {}

void MemmemBuffer::Commit(size_t received, DeliveryLog* log) {
  kept_ += received;
  const size_t used = ScanFramesByMemmem(
      buffer_.get(), kept_, [log](const char* data, size_t length) {
        log->RecordMessage(data, length);
      });
  std::memmove(buffer_.get(), buffer_.get() + used, kept_ - used);
  kept_ -= used;
  // Left full, the buffer would offer no space, and a zero-length recv returns 0, which
  // MinimalClient takes for a closed connection.
  if (kept_ == size_) kept_ = 0;  // a frame too long to ever end
}
