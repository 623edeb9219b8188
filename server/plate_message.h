// Makes the texts the substitute server sends: plate messages, WatchDog
// keep-alives and garbage to put between frames. One per sender thread.
#ifndef SERVER_PLATE_MESSAGE_H_
#define SERVER_PLATE_MESSAGE_H_

#include <cstdint>
#include <random>
#include <string>

class PlateMessageMaker {
 public:
  explicit PlateMessageMaker(uint32_t seed);

  // "<OMSG><Event>Plate</Event><channel>3</channel><PostId>P-000042</PostId>
  // <Plate>AB123CD</Plate><Confidence>91</Confidence><Time>...</Time></OMSG>"
  // and CRLF; the PostId counts up from P-000001.
  std::string MakePlate(int32_t channel);

  // Printable noise that holds no '<' (so no tag), no NUL, and ends in CRLF.
  std::string MakeGarbage();

  // "<OMSG><Event>WatchDog</Event></OMSG>" and CRLF.
  static std::string KeepAlive();

 private:
  std::mt19937 rng_;
  int64_t next_post_id_ = 1;
};

#endif  // SERVER_PLATE_MESSAGE_H_
