// The texts the tests have the substitute server send, built so that every
// test knows exactly which frame the host must receive. Pure functions.
#ifndef TESTS_E2E_LPR_TEXTS_H_
#define TESTS_E2E_LPR_TEXTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fake_host/fake_host.h"

namespace e2e {

// "<OMSG><Event>Plate</Event><channel>CHANNEL</channel><PostId>POST</PostId>
// <Plate>AB123CD</Plate></OMSG>", without a line end.
std::string PlateFrame(const std::string& channel, const std::string& post_id);
// A plate frame with no "<PostId>" element.
std::string FrameWithoutPostId(const std::string& channel);
// "<OMSG><Event>WatchDog</Event></OMSG>".
std::string KeepAliveFrame();

// One delivery as the host saw it, "channel <- text", for readable
// comparisons.
std::string Delivery(int64_t channel_id, const std::string& text);
std::vector<std::string> DeliveriesOf(
    const std::vector<test_host::MetadataCall>& calls);

}  // namespace e2e

#endif  // TESTS_E2E_LPR_TEXTS_H_
