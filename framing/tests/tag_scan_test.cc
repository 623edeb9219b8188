/*
 * Holds each form of the tag scan to a byte-by-byte reading of the same text. The forms are
 * wrapped to return their reported positions as a vector and put in one table, which both tests
 * loop over. Comparing whole vectors catches a missed, extra, repeated or misordered start.
 */
#include "framing/tag_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Starts = std::vector<size_t>;

// Scan is a template argument, so each instantiation is a plain function whose address fits
// NamedForm::starts.
template <uint32_t (*Scan)(const char*, size_t)>
Starts StartsBy(std::string_view text) {
  Starts starts;
  ForEachTagStartBy<Scan>(text, [&starts](size_t at) {
    starts.push_back(at);
    return true;
  });
  return starts;
}

Starts StartsByBest(std::string_view text) {
  Starts starts;
  ForEachTagStart(text, [&starts](size_t at) {
    starts.push_back(at);
    return true;
  });
  return starts;
}

Starts StartsByDefinition(std::string_view text) {
  Starts starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kTagStart) starts.push_back(i);
  }
  return starts;
}

struct NamedForm {
  const char* name;
  Starts (*starts)(std::string_view text);
};

// The forms this build and this CPU can run.
std::vector<NamedForm> AvailableForms() {
  std::vector<NamedForm> forms = {{"plain", StartsBy<TagStartsPlain>},
                                  {"best", StartsByBest}};
#if defined(MDS_HAVE_X86_TARGETS)
  // The macro settles only what was compiled; the CPU must be asked at run time before the form is
  // called.
  if (CpuRuns(VectorSet::kSse2))
    forms.push_back({"sse2", StartsBy<TagStartsSse2>});
#endif
  return forms;
}

// Lengths past two spans, so that a start falls in each half of a vector,
// on its edges and in the overlap of the last load.
constexpr size_t kLongest = 2 * kTagSpan + 3;

TEST(TagScanTest, EveryFormFindsOneTagStartAtEveryPlace) {
  for (const NamedForm& f : AvailableForms()) {
    for (size_t length = 0; length <= kLongest; ++length) {
      for (size_t at = 0; at <= length; ++at) {  // at == length: none
        // Tag starts all around the text: a form that looks outside shows.
        std::string bytes(length + 2, kTagStart);
        for (size_t i = 0; i < length; ++i) {
          // With length 3 and at 1 the buffer reads start, x, start, x, start; the view covers the
          // middle three, so only position 1 may be reported.
          bytes[1 + i] = i == at ? kTagStart : 'x';
        }
        const std::string_view text(bytes.data() + 1, length);
        ASSERT_EQ(f.starts(text), StartsByDefinition(text))
            << f.name << " length " << length << " at " << at;
      }
    }
  }
}

TEST(TagScanTest, EveryFormAgreesOnCrowdedAndSparseText) {
  const char kLetters[] = {kTagStart, '/', 'c', '>', 'x', '\0'};
  std::mt19937 random(5);
  // Both bounds are inclusive and must match the six entries of kLetters.
  std::uniform_int_distribution<int> pick(0, 5);
  std::uniform_int_distribution<int> percent(0, 99);
  for (const NamedForm& f : AvailableForms()) {
    for (int density : {3, 30, 100}) {
      std::string bytes(kLongest + 2, 'x');
      for (char& c : bytes) {
        if (percent(random) < density) c = kLetters[pick(random)];
      }
      for (size_t length = 0; length <= kLongest; ++length) {
        // The first text begins at index 1, the second ends just before the last byte, so at least
        // one buffer byte lies outside on either side; at kLongest the two coincide.
        for (size_t from : {size_t{1}, kLongest + 1 - length}) {
          const std::string_view text(bytes.data() + from, length);
          ASSERT_EQ(f.starts(text), StartsByDefinition(text))
              << f.name << " density " << density << " length " << length
              << " from " << from;
        }
      }
    }
  }
}

}  // namespace
