/*
 * Cuts a ten-byte string at a split position, into drips of a given size, or both, and compares
 * the sizes of the pieces and their joined text. Empty input has a test of its own.
 */
#include "server/write_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CutCase {
  const char* label;
  size_t split_at;
  size_t drip;
  std::vector<size_t> sizes;
};

class CutIntoPiecesTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutIntoPiecesTest, CutsWhereAskedAndKeepsEveryByte) {
  const std::string bytes = "0123456789";
  // The pieces are views into bytes, so that string must outlive them.
  std::vector<std::string_view> pieces =
      CutIntoPieces(bytes, GetParam().split_at, GetParam().drip);
  std::vector<size_t> sizes;
  std::string joined;
  for (std::string_view piece : pieces) {
    sizes.push_back(piece.size());
    joined += piece;
  }
  EXPECT_EQ(sizes, GetParam().sizes);
  EXPECT_EQ(joined, bytes);
}

constexpr size_t kNoSplit = std::string_view::npos;

// A split has to leave bytes on both sides, so 0 and 10 cut nothing. Dripping starts afresh after
// a split: 5 and 5 bytes in threes give 3, 2, 3, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutIntoPiecesTest,
    ::testing::Values(
        CutCase{"whole", kNoSplit, 0, {10}},
        CutCase{"split_at_3", 3, 0, {3, 7}},
        CutCase{"split_at_last", 9, 0, {9, 1}},
        CutCase{"split_at_0_is_no_split", 0, 0, {10}},
        CutCase{"split_past_end_is_no_split", 10, 0, {10}},
        CutCase{"drip_1", kNoSplit, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        CutCase{"drip_4", kNoSplit, 4, {4, 4, 2}},
        CutCase{"drip_larger_than_bytes", kNoSplit, 64, {10}},
        CutCase{"split_then_drip", 5, 3, {3, 2, 3, 2}}),
    [](const ::testing::TestParamInfo<CutCase>& p) {
      return std::string(p.param.label);
    });

TEST(CutIntoPiecesTest, EmptyBytesGiveNoPieces) {
  EXPECT_TRUE(CutIntoPieces("", 3, 2).empty());
}

}  // namespace
