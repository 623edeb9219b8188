#include "host/output_record.h"

#include <cstdio>

namespace {

std::string Hex2(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02x", byte);
  return text;
}

bool NeedsQuotes(std::string_view text) {
  if (text.empty()) return true;
  for (char c : text) {
    if (c == ' ' || c == '"' || c == '=') return true;
  }
  return false;
}

std::string PlainValue(std::string_view value) {
  std::string printable = PrintableText(value);
  if (!NeedsQuotes(printable)) return printable;
  std::string quoted = "\"";
  for (char c : printable) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

template <typename T, typename JsonOf, typename PlainOf>
void JoinInto(const std::vector<T>& values, JsonOf json_of, PlainOf plain_of,
              std::string* json, std::string* plain) {
  *json = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      *json += ",";
      *plain += ",";
    }
    *json += json_of(values[i]);
    *plain += plain_of(values[i]);
  }
  *json += "]";
  if (plain->empty()) *plain = "-";
}

}  // namespace

std::string JsonQuote(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7f) {
          out += "\\u00" + Hex2(byte);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string PrintableText(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x" + Hex2(byte);
    } else {
      out += c;
    }
  }
  return out;
}

OutputRecord::OutputRecord(std::string_view event) : event_(event) {}

OutputRecord& OutputRecord::Text(std::string_view key, std::string_view value) {
  fields_.push_back({std::string(key), JsonQuote(value), PlainValue(value)});
  return *this;
}

OutputRecord& OutputRecord::Number(std::string_view key, int64_t value) {
  std::string text = std::to_string(value);
  fields_.push_back({std::string(key), text, text});
  return *this;
}

OutputRecord& OutputRecord::Flag(std::string_view key, bool value) {
  std::string text = value ? "true" : "false";
  fields_.push_back({std::string(key), text, text});
  return *this;
}

OutputRecord& OutputRecord::Numbers(std::string_view key,
                                    const std::vector<int64_t>& values) {
  Field field{std::string(key), "", ""};
  auto text_of = [](int64_t v) { return std::to_string(v); };
  JoinInto(values, text_of, text_of, &field.json, &field.plain);
  fields_.push_back(field);
  return *this;
}

OutputRecord& OutputRecord::Texts(std::string_view key,
                                  const std::vector<std::string>& values) {
  Field field{std::string(key), "", ""};
  JoinInto(
      values, [](const std::string& v) { return JsonQuote(v); },
      [](const std::string& v) { return PlainValue(v); }, &field.json,
      &field.plain);
  fields_.push_back(field);
  return *this;
}

OutputRecord& OutputRecord::Counts(
    std::string_view key, const std::map<std::string, int64_t>& counts) {
  Field field{std::string(key), "{", ""};
  for (const auto& entry : counts) {
    if (field.json.size() > 1) {
      field.json += ",";
      field.plain += ",";
    }
    field.json += JsonQuote(entry.first) + ":" + std::to_string(entry.second);
    field.plain += PlainValue(entry.first) + ":" + std::to_string(entry.second);
  }
  field.json += "}";
  if (field.plain.empty()) field.plain = "-";
  fields_.push_back(field);
  return *this;
}

std::string OutputRecord::Json(std::string_view time) const {
  std::string out = "{";
  if (!time.empty()) out += "\"time\":" + JsonQuote(time) + ",";
  out += "\"event\":" + JsonQuote(event_);
  for (const Field& field : fields_) {
    out += "," + JsonQuote(field.key) + ":" + field.json;
  }
  return out + "}";
}

std::string OutputRecord::Plain(std::string_view time) const {
  std::string out;
  if (!time.empty()) out = PrintableText(time) + " ";
  out += PrintableText(event_);
  for (const Field& field : fields_) {
    out += " " + PrintableText(field.key) + "=" + field.plain;
  }
  return out;
}
