/*
 * Cuts a chunk into views that point into the caller's bytes, which must outlive the pieces.
 */
#include "server/write_shape.h"

namespace {

void AppendDripped(std::string_view part, size_t drip_bytes,
                   std::vector<std::string_view>* pieces) {
  // Also keeps the loop moving: a step of 0 would never end.
  if (drip_bytes == 0) drip_bytes = part.size();
  for (size_t at = 0; at < part.size(); at += drip_bytes) {
    pieces->push_back(part.substr(at, drip_bytes));
  }
}

}  // namespace

std::vector<std::string_view> CutIntoPieces(std::string_view bytes,
                                            size_t split_at,
                                            size_t drip_bytes) {
  std::vector<std::string_view> pieces;
  // With 7 bytes, split_at 3 and drip_bytes 2 the pieces are 2, 1, 2 and 2 long.
  if (split_at == 0 || split_at >= bytes.size()) {
    AppendDripped(bytes, drip_bytes, &pieces);
  } else {
    AppendDripped(bytes.substr(0, split_at), drip_bytes, &pieces);
    AppendDripped(bytes.substr(split_at), drip_bytes, &pieces);
  }
  return pieces;
}
