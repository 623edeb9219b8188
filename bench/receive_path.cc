/*
 * Builds the fixed inputs for the in-process receive cases and turns their measured figures into
 * table rows. The constructor prepares a corpus for framing, a message set for parsing and a route
 * table for routing, so none of that work falls inside a timed case. The row builder measures
 * nothing itself and sets each figure beside a barer baseline.
 */
#include "bench/receive_path.h"

#include "framing/mark_scan.h"
#include "veduri/model_settings.h"

namespace {

constexpr int32_t kWatchDogEvery = 50;

// Channel numbers cycle from 1 to 16, so message 0 and message 16 both carry 1 and each number
// occurs four times in the 64.
std::vector<std::string> MakeMessageSet() {
  BenchMessageMaker maker(7);
  std::vector<std::string> made;
  for (size_t i = 0; i < ReceivePathCases::kMessageSetSize; ++i) {
    made.push_back(maker.MakePlate(
        static_cast<int32_t>(i % ReceivePathCases::kRouteChannels + 1),
        MonotonicNs()));
  }
  return made;
}

}  // namespace

// The frame count reads corpus_, so corpus_ must stay declared before corpus_frames_.
ReceivePathCases::ReceivePathCases()
    : corpus_(BuildPlateCorpus(kReceiveBufferSize, kWatchDogEvery)),
      corpus_frames_(CountFramesByMemmem(corpus_.data(), corpus_.size())),
      messages_(MakeMessageSet()) {
  std::vector<CMetadataChannel> channels(kRouteChannels);
  for (size_t c = 0; c < channels.size(); ++c) {
    channels[c].SetId(static_cast<int64_t>(101 + c));
    channels[c].SetTypeId(kPlateChannelType);
    // Numbers start at 1 to match the message set: index 0 has id 101 and number 1.
    channels[c].SetSettings({{kGlobalIdSetting, std::to_string(c + 1)}});
  }
  routes_.Rebuild(channels);
}

const char* FramerScanName() {
  const MarkScan best = BestMarkScan();
  if (best == Avx2MarkScanForTest()) return "AVX2";
  if (best == Sse2MarkScanForTest()) return "SSE2";
  return "plain";
}

std::vector<BenchRow> ReceivePathRows(const ReceivePathFigures& f,
                                      const std::string& prefix) {
  const std::string scan =
      std::string("bare ") + ByteSearchName() + " scan, same buffer";
  std::vector<BenchRow> rows;
  // The bound must match kReadSizes and both framer arrays, which share one index.
  for (size_t i = 0; i < 2; ++i) {
    const std::string what = prefix + "framing (StreamFramer, " +
                             std::to_string(ReceivePathCases::kReadSizes[i]) +
                             " B reads into Space + Commit, " +
                             FramerScanName() + " scan)";
    rows.push_back({what, f.framer_bytes_per_s[i] / 1e6, "MB/s", scan,
                    f.scan_bytes_per_s / 1e6});
    rows.push_back(
        {what, f.framer_frames_per_s[i], "msg/s", scan, f.scan_frames_per_s});
  }
  // Route parses too, so the gap to its baseline is the lock and lookup.
  rows.push_back({prefix + "routing (parse, lock, CollectTargets of 16 "
                           "channels)",
                  f.route_ns, "ns/msg", "element parsing alone", f.parse_ns});
  rows.push_back(
      {prefix + "element parsing (ParseChannelAndPostId)", f.parse_ns, "ns/msg",
       std::string(ByteSearchName()) + " of <channel>", f.find_channel_ns});
  return rows;
}
