/*
 * Builds one output record in two forms at once. The field methods end in Add, which puts a JSON
 * value into fields_ and ready-made text into plain_, so both forms keep the order of the calls.
 * Json and Plain change nothing and only assemble what was stored, so either can be called at any
 * point and more than once. Plain values are escaped when they are added, JSON strings only when
 * the object is dumped.
 */
#include "host/output_record.h"

#include <cstdio>
#include <limits>

#include "host/utf8_text.h"

namespace {

using JsonValue = nlohmann::ordered_json;

// An empty value counts as needing quotes, so that it prints as key="" and not as a bare key=.
bool NeedsQuotes(std::string_view text) {
  if (text.empty()) return true;
  for (char c : text) {
    if (c == ' ' || c == '"' || c == '=') return true;
  }
  return false;
}

// Escapes first and decides on quotes from the escaped text. A quote inside gets a backslash, so
// say "hi" becomes "say \"hi\"".
std::string PlainValue(std::string_view value,
                       Backslash backslash = Backslash::kDoubled) {
  std::string printable = PrintableText(value, backslash);
  if (!NeedsQuotes(printable)) return printable;
  std::string quoted = "\"";
  for (char c : printable) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The comma depends on plain being non-empty, so plain_of must not return empty text. Its callers
// keep to that: an empty string, for one, arrives as two quote characters.
template <typename T, typename PlainOf>
std::string JoinPlain(const std::vector<T>& values, PlainOf plain_of) {
  std::string plain;
  for (const T& value : values) {
    if (!plain.empty()) plain += ",";
    plain += plain_of(value);
  }
  return plain.empty() ? "-" : plain;
}

}  // namespace

bool IsPlainInteger(std::string_view text, int64_t* value) {
  size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  // Catches empty text and a lone minus. With at most 19 digits the magnitude stays below 10^19,
  // which fits in 64 unsigned bits, so the loop cannot overflow.
  if (at == text.size() || text.size() - at > 19) return false;
  // "0" passes but "007" does not, so Setting keeps such a value as text with its zeros.
  if (text[at] == '0' && text.size() - at > 1) return false;
  uint64_t magnitude = 0;
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  // The negative side reaches one further: at is 1 after a minus, so -9223372036854775808 is
  // accepted and 9223372036854775808 is not. *value is written only on success.
  const uint64_t limit =
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (at);
  if (magnitude > limit) return false;
  *value = at == 1 ? static_cast<int64_t>(0 - magnitude)
                   : static_cast<int64_t>(magnitude);
  return true;
}

OutputRecord::OutputRecord(std::string_view event) : event_(event) {}

// A key added twice keeps one entry in the JSON, with the later value, but prints twice in plain
// text.
OutputRecord& OutputRecord::Add(std::string_view key, JsonValue json,
                                std::string plain) {
  fields_[std::string(key)] = std::move(json);
  plain_.emplace_back(std::string(key), std::move(plain));
  return *this;
}

OutputRecord& OutputRecord::Text(std::string_view key, std::string_view value) {
  Add(key, std::string(value), PlainValue(value));
  if (!IsValidUtf8(value)) {
    // Written past Add on purpose of form: the base64 copy appears in JSON only, and plain_ still
    // ends with this field, which Path relies on.
    fields_[std::string(key) + "_base64"] = Base64(value);
  }
  return *this;
}

OutputRecord& OutputRecord::Path(std::string_view key, std::string_view value) {
  Text(key, value);
  // Replaces the plain text that Text has just appended; the JSON value stays as it is.
  plain_.back().second = PlainValue(value, Backslash::kKept);
  return *this;
}

OutputRecord& OutputRecord::Number(std::string_view key, int64_t value) {
  return Add(key, value, std::to_string(value));
}

// JSON gets the full value, plain text three decimals: 1.23456 prints as 1.235. snprintf cuts a
// very long number to the buffer.
OutputRecord& OutputRecord::Decimal(std::string_view key, double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", value);
  return Add(key, value, text);
}

OutputRecord& OutputRecord::Id(std::string_view key, int64_t value) {
  char hex[32];
  // The unsigned cast shows a negative id as its 64-bit pattern, so -1 gives ffffffffffffffff.
  std::snprintf(hex, sizeof(hex), "%llx",
                static_cast<unsigned long long>(value));
  return Add(key, value, std::to_string(value) + " (0x" + hex + ")");
}

OutputRecord& OutputRecord::Flag(std::string_view key, bool value) {
  return Add(key, value, value ? "true" : "false");
}

OutputRecord& OutputRecord::Numbers(std::string_view key,
                                    const std::vector<int64_t>& values) {
  return Add(key, values,
             JoinPlain(values, [](int64_t v) { return std::to_string(v); }));
}

OutputRecord& OutputRecord::Texts(std::string_view key,
                                  const std::vector<std::string>& values) {
  return Add(key, values, JoinPlain(values, [](const std::string& v) {
               return PlainValue(v);
             }));
}

// The map sorts its keys as text, so "10" comes before "9". Names are escaped here, which is why
// the join passes each pair through unchanged.
OutputRecord& OutputRecord::Counts(
    std::string_view key, const std::map<std::string, int64_t>& counts) {
  JsonValue json = JsonValue::object();
  std::vector<std::string> plain;
  for (const auto& entry : counts) {
    json[entry.first] = entry.second;
    plain.push_back(PlainValue(entry.first) + ":" +
                    std::to_string(entry.second));
  }
  return Add(key, json,
             JoinPlain(plain, [](const std::string& v) { return v; }));
}

OutputRecord& OutputRecord::Setting(std::string_view key,
                                    std::string_view value) {
  int64_t number = 0;
  if (IsPlainInteger(value, &number)) {
    return Add(key, number, std::to_string(number));
  }
  return Text(key, value);
}

std::string OutputRecord::Json(std::string_view time) const {
  JsonValue out = JsonValue::object();
  if (!time.empty()) out["time"] = std::string(time);
  out["event"] = event_;
  for (const auto& field : fields_.items()) out[field.key()] = field.value();
  // No indent keeps the object on one line. The replace handler matters: with the library's
  // default, dump throws on invalid UTF-8.
  return out.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string OutputRecord::Plain(std::string_view time) const {
  std::string out;
  if (!time.empty()) out = PrintableText(time) + " ";
  out += PrintableText(event_);
  // Values were made printable when they were added, so only the keys are escaped here.
  for (const auto& field : plain_) {
    out += " " + PrintableText(field.first) + "=" + field.second;
  }
  return out;
}
