// The VED URI model's settings as the host sees them: their names, defaults
// and lengths; the port's bounds are CPropServerPort's own. The model
// declares them from here; its fuzzer, benchmarks and tests read them from
// here too. Constants only.
#ifndef VEDURI_MODEL_SETTINGS_H_
#define VEDURI_MODEL_SETTINGS_H_

#include <cstdint>

// The model's one channel type; its channels carry kGlobalIdSetting.
inline constexpr char kPlateChannelType[] = "ID_VED_URI_CH_PLATE";

// The server's host name or address (a host name fits, despite the name):
// the longest name, 253 bytes, in its absolute form with a final dot too.
inline constexpr char kServerHostSetting[] = "ModelLPRServerIP";
inline constexpr char kDefaultServerHost[] = "127.0.0.1";
inline constexpr int32_t kServerHostMaxLength = 254;

inline constexpr char kServerPortSetting[] = "ModelLPRServerPort";
inline constexpr int64_t kDefaultServerPort = 7000;

// The setting that ties a channel to the server's channel numbering.
inline constexpr char kGlobalIdSetting[] = "VedUriEditGlobalID";
inline constexpr char kDefaultGlobalId[] = "0";

#endif  // VEDURI_MODEL_SETTINGS_H_
