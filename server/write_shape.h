// How the substitute server cuts one chunk of bytes into separate socket
// writes, to try a reader against messages that arrive in pieces.
#ifndef SERVER_WRITE_SHAPE_H_
#define SERVER_WRITE_SHAPE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct WriteShape {
  int32_t split_offset = -1;  // >= 0: cut each chunk in two at this offset
  bool split_random = false;  // cut each chunk in two at a random offset
  int32_t drip_bytes = 0;     // > 0: write at most this many bytes at a time
  int32_t delay_ms = 0;       // pause between two pieces of one chunk
};

// Cuts bytes in two at split_at (no cut when it is npos, 0 or not inside the
// bytes), then every part into pieces of at most drip_bytes (0: no limit).
// The pieces, in order, are exactly the bytes; none is empty.
std::vector<std::string_view> CutIntoPieces(std::string_view bytes,
                                            size_t split_at, size_t drip_bytes);

#endif  // SERVER_WRITE_SHAPE_H_
