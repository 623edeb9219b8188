/*
 * Compares the scan forms that this build and CPU offer with a plain reading of the definition,
 * over random and crowded texts at each length up to kMarkSpan. The expected list comes from a
 * byte loop of its own, and a mismatch names the form.
 */
#include "framing/mark_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framing/frame_tags.h"

namespace {

struct NamedScan {
  const char* name;
  MarkScan scan;
};

// The scans this build and this CPU can run.
std::vector<NamedScan> AvailableScans() {
  std::vector<NamedScan> scans = {{"plain", PlainMarkScanForTest()},
                                  {"best", BestMarkScan()}};
  // A null form is left out; the best one may be the same function as another in the list.
  if (MarkScan sse2 = Sse2MarkScanForTest()) scans.push_back({"sse2", sse2});
  if (MarkScan avx2 = Avx2MarkScanForTest()) scans.push_back({"avx2", avx2});
  return scans;
}

std::vector<uint16_t> MarksByDefinition(const std::string& text, size_t from,
                                        size_t length) {
  std::vector<uint16_t> marks;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[from + i];
    if (c == kTagMark || c == '\0') marks.push_back(static_cast<uint16_t>(i));
  }
  return marks;
}

std::vector<uint16_t> MarksByScan(MarkScan scan, const std::string& text,
                                  size_t from, size_t length) {
  // The room must be kMarkRoom rather than length: a scan may write past its count, and the resize
  // drops that surplus.
  std::vector<uint16_t> room(kMarkRoom);
  const size_t count = scan(text.data() + from, length, room.data());
  EXPECT_LE(count, length);
  room.resize(count);
  return room;
}

// Texts from a few letters, so that marks crowd some blocks and miss others.
std::string RandomText(std::mt19937* random, size_t length, int density) {
  // A scan lists two of the eight letters, so at density 100 about a quarter of the bytes are
  // marks.
  const char kLetters[] = {kTagMark, '\0', 'S', 'x', '<', 'O', 'G', '>'};
  std::uniform_int_distribution<int> pick(0, 7);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string text(length, 'x');
  for (char& c : text) {
    if (percent(*random) < density) c = kLetters[pick(*random)];
  }
  return text;
}

TEST(MarkScanTest, EveryScanListsExactlyTheMarks) {
  std::mt19937 random(11);
  for (const NamedScan& s : AvailableScans()) {
    for (int density : {0, 3, 30, 100}) {
      // One spare byte before and after: no scan may look outside its range.
      const std::string text = RandomText(&random, kMarkSpan + 2, density);
      for (size_t length = 0; length <= kMarkSpan; ++length) {
        // The range first begins right after the front spare byte, then ends right before the back
        // one: length 100 gives the starts 1 and 925.
        for (size_t from : {size_t{1}, kMarkSpan + 1 - length}) {
          ASSERT_EQ(MarksByScan(s.scan, text, from, length),
                    MarksByDefinition(text, from, length))
              << s.name << " density " << density << " length " << length
              << " from " << from;
        }
      }
    }
  }
}

// The count reaches 1024 here, and each AVX2 block goes through the loop for more than two marks.
TEST(MarkScanTest, EveryByteAMarkFillsTheWholeSpan) {
  for (const NamedScan& s : AvailableScans()) {
    for (char c : {kTagMark, '\0'}) {
      const std::string text(kMarkSpan, c);
      EXPECT_EQ(MarksByScan(s.scan, text, 0, kMarkSpan),
                MarksByDefinition(text, 0, kMarkSpan))
          << s.name;
    }
  }
}

}  // namespace
