/*
 * Builds the frames the tests send and the readable lines they compare, by plain concatenation;
 * channel and post id go in as they are, without escaping.
 */
#include "tests/e2e/lpr_texts.h"

namespace e2e {

using test_host::MetadataCall;

std::string PlateFrame(const std::string& channel, const std::string& post_id) {
  return "<OMSG><Event>Plate</Event><channel>" + channel +
         "</channel><PostId>" + post_id +
         "</PostId><Plate>AB123CD</Plate></OMSG>";
}

std::string FrameWithoutPostId(const std::string& channel) {
  return "<OMSG><Event>Plate</Event><channel>" + channel +
         "</channel><Plate>AB123CD</Plate></OMSG>";
}

std::string KeepAliveFrame() { return "<OMSG><Event>WatchDog</Event></OMSG>"; }

std::string Delivery(int64_t channel_id, const std::string& text) {
  return std::to_string(channel_id) + " <- " + text;
}

// Keeps the order of the calls and any repeats, so comparing the result checks sequence and count
// as well as text.
std::vector<std::string> DeliveriesOf(const std::vector<MetadataCall>& calls) {
  std::vector<std::string> deliveries;
  for (const MetadataCall& call : calls) {
    deliveries.push_back(Delivery(call.channel_id, call.text));
  }
  return deliveries;
}

}  // namespace e2e
