#include "server/plate_message.h"

#include <cstdio>

#include "tools/utc_time.h"

PlateMessageMaker::PlateMessageMaker(uint32_t seed) : rng_(seed) {}

std::string PlateMessageMaker::MakePlate(int32_t channel) {
  std::uniform_int_distribution<int> letter(0, 25);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> confidence(60, 99);
  std::string plate;
  plate += static_cast<char>('A' + letter(rng_));
  plate += static_cast<char>('A' + letter(rng_));
  for (int i = 0; i < 3; ++i) plate += static_cast<char>('0' + digit(rng_));
  plate += static_cast<char>('A' + letter(rng_));
  plate += static_cast<char>('A' + letter(rng_));

  char post_id[32];
  std::snprintf(post_id, sizeof(post_id), "P-%06lld",
                static_cast<long long>(next_post_id_++));
  return "<OMSG><Event>Plate</Event><channel>" + std::to_string(channel) +
         "</channel><PostId>" + post_id + "</PostId><Plate>" + plate +
         "</Plate><Confidence>" + std::to_string(confidence(rng_)) +
         "</Confidence><Time>" + FormatUtcTimestamp(NowUnixMs()) +
         "</Time></OMSG>\r\n";
}

std::string PlateMessageMaker::MakeGarbage() {
  static const char kNoise[] = "noise#&;:=/+-*_ ~()[]{}\tabcXYZ0123456789>";
  std::uniform_int_distribution<size_t> length(1, 40);
  std::uniform_int_distribution<size_t> pick(0, sizeof(kNoise) - 2);
  std::string garbage;
  for (size_t i = length(rng_); i > 0; --i) garbage += kNoise[pick(rng_)];
  return garbage + "\r\n";
}

std::string PlateMessageMaker::KeepAlive() {
  return "<OMSG><Event>WatchDog</Event></OMSG>\r\n";
}
