/*
 * Walks a list of notify codes from the front and describes the first break of the rule with its
 * neighbours, or returns an empty string.
 */
#include "tests/e2e/code_sequence.h"

#include <algorithm>

#include "mds/plugin_model.h"

namespace e2e {
namespace {

// Shows up to three codes on each side of the bracketed one: at 5 of 10 codes gives 2..8. An empty
// list gives 0..0 and no codes.
std::string Around(const std::vector<int>& codes, size_t at) {
  const size_t from = at < 3 ? 0 : at - 3;
  const size_t to = std::min(codes.size(), at + 4);
  std::string text = "codes " + std::to_string(from) + ".." +
                     std::to_string(to == 0 ? 0 : to - 1) + ":";
  for (size_t i = from; i < to; ++i) {
    text += (i == at ? " [" : " ") + std::to_string(codes[i]) +
            (i == at ? "]" : "");
  }
  return text;
}

}  // namespace

std::string CodeSequenceProblem(const std::vector<int>& codes) {
  if (codes.size() < 2 || codes[0] != kNotifyConnectionRestored ||
      codes[1] != kNotifyConnectionRestored) {
    return "the start did not send 3601 twice first; " +
           Around(codes, codes.size() < 2 ? 0 : 1);
  }
  // Starting at 2 keeps the two opening restores from counting as a repeat; a third in a row is
  // caught here.
  for (size_t i = 2; i < codes.size(); ++i) {
    if (codes[i] != kNotifyConnectionLost &&
        codes[i] != kNotifyConnectionRestored) {
      return "unknown code; " + Around(codes, i);
    }
    if (codes[i] == kNotifyConnectionRestored &&
        codes[i - 1] == kNotifyConnectionRestored) {
      return "a restore without a loss before it; " + Around(codes, i);
    }
  }
  return std::string();
}

}  // namespace e2e
