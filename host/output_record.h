// One line of mds_host's output: an event name and ordered fields, written
// either as one JSON object or as plain "event key=value ..." text. Every
// text is escaped, so an untrusted message can neither break the line nor
// the JSON. A value type; build it on any thread.
#ifndef HOST_OUTPUT_RECORD_H_
#define HOST_OUTPUT_RECORD_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class OutputRecord {
 public:
  explicit OutputRecord(std::string_view event);

  OutputRecord& Text(std::string_view key, std::string_view value);
  OutputRecord& Number(std::string_view key, int64_t value);
  OutputRecord& Flag(std::string_view key, bool value);
  OutputRecord& Numbers(std::string_view key,
                        const std::vector<int64_t>& values);
  OutputRecord& Texts(std::string_view key,
                      const std::vector<std::string>& values);
  // A map of counts: JSON {"101":3}, plain 101:3,102:1.
  OutputRecord& Counts(std::string_view key,
                       const std::map<std::string, int64_t>& counts);

  // {"time":"...","event":"message","channel_id":101,...}; no "time" when
  // time is empty.
  std::string Json(std::string_view time = "") const;
  // TIME message channel_id=101 ...; a text value that holds blanks,
  // quotes, '=' or nothing is quoted.
  std::string Plain(std::string_view time = "") const;

 private:
  struct Field {
    std::string key;
    std::string json;
    std::string plain;
  };

  std::string event_;
  std::vector<Field> fields_;
};

// A JSON string literal of 8-bit text: quotes, backslashes and control
// characters escaped; bytes above 127 become \u0080..\u00ff, one character
// per byte, so that the original bytes are the string's Latin-1 encoding.
std::string JsonQuote(std::string_view bytes);

// The bytes as printable ASCII: control characters and bytes above 126
// become \xNN, a backslash becomes \\.
std::string PrintableText(std::string_view bytes);

#endif  // HOST_OUTPUT_RECORD_H_
