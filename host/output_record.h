// One line of mds_host's output: an event name and ordered fields, written
// either as one JSON object or as plain "event key=value ..." text. Every
// text is escaped, so an untrusted message can neither break the line nor
// the JSON; a text that is not valid UTF-8 also travels as base64 in JSON.
// A value type; build it on any thread.
#ifndef HOST_OUTPUT_RECORD_H_
#define HOST_OUTPUT_RECORD_H_

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OutputRecord {
 public:
  explicit OutputRecord(std::string_view event);

  // JSON: the text as a string, UTF-8 passing through; when it is not valid
  // UTF-8, invalid bytes read U+FFFD and KEY_base64 holds the exact bytes.
  OutputRecord& Text(std::string_view key, std::string_view value);
  // A file's path: as Text, but plain text keeps its backslashes single, as
  // the system writes the path (Z:\tmp\vedurimds.dll).
  OutputRecord& Path(std::string_view key, std::string_view value);
  OutputRecord& Number(std::string_view key, int64_t value);
  OutputRecord& Decimal(std::string_view key, double value);
  // A host id: a JSON number; plain "101 (0x65)", to match the plug-in's
  // hexadecimal ids.
  OutputRecord& Id(std::string_view key, int64_t value);
  OutputRecord& Flag(std::string_view key, bool value);
  OutputRecord& Numbers(std::string_view key,
                        const std::vector<int64_t>& values);
  OutputRecord& Texts(std::string_view key,
                      const std::vector<std::string>& values);
  // A map of counts: JSON {"101":3}, plain 101:3,102:1 ("-" when empty).
  OutputRecord& Counts(std::string_view key,
                       const std::map<std::string, int64_t>& counts);
  // A setting's text: a JSON number when it is a plain decimal integer
  // (IsPlainInteger), a JSON string otherwise.
  OutputRecord& Setting(std::string_view key, std::string_view value);

  // {"time":"...","event":"message","channel_id":101,...}; no "time" when
  // time is empty.
  std::string Json(std::string_view time = "") const;
  // TIME message channel_id=101 ...; a text value that holds blanks,
  // quotes, '=' or nothing is quoted.
  std::string Plain(std::string_view time = "") const;

 private:
  OutputRecord& Add(std::string_view key, nlohmann::ordered_json json,
                    std::string plain);

  std::string event_;
  nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
  std::vector<std::pair<std::string, std::string>> plain_;
};

// A setting text that reads as a JSON number: decimal digits with an
// optional minus, no leading zero, within 64 bits.
bool IsPlainInteger(std::string_view text, int64_t* value);

#endif  // HOST_OUTPUT_RECORD_H_
