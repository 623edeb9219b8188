/*
 * Turns command-line words into calls of the appliers in an option table, and prints the same
 * table as help text. The number parsers used by such appliers accept a text only as a whole and
 * leave the output alone on failure.
 */
#include "server/cli_args.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// strtoll and strtod skip leading blanks; a command-line number must not.
bool StartsLikeNumber(const std::string& text) {
  // The cast matters: isspace is undefined for negative char values.
  return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
}

const CliOption* FindOption(const std::vector<CliOption>& table,
                            const std::string& name) {
  for (const CliOption& option : table) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

// Stops at the first problem; options applied before it keep their effect.
ParseOutcome ParseOptions(const std::vector<std::string>& args,
                          const std::vector<CliOption>& table,
                          std::string* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Only seen where an option may stand. In "--port --help" the second word is taken as the
    // value of --port.
    if (word == "--help" || word == "-h") return ParseOutcome::kHelp;
    size_t equals = word.find('=');
    // Without '=' the position is npos and substr gives the whole word.
    std::string name = word.substr(0, equals);
    const CliOption* option =
        word.compare(0, 2, "--") == 0 ? FindOption(table, name) : nullptr;
    if (option == nullptr) {
      *error = "unknown argument \"" + word + "\" (see --help)";
      return ParseOutcome::kError;
    }
    std::string value;
    if (option->value_name == nullptr) {
      if (equals != std::string::npos) {
        *error = name + " takes no value";
        return ParseOutcome::kError;
      }
    } else if (equals != std::string::npos) {
      // Only the first '=' splits: "--name=a=b" gives "a=b", and "--name=" gives an empty value.
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      *error = name + " needs a value: " + name + " " + option->value_name;
      return ParseOutcome::kError;
    }
    std::string reason;
    if (!option->apply(value, &reason)) {
      *error = name + ": " + reason;
      return ParseOutcome::kError;
    }
  }
  return ParseOutcome::kRun;
}

std::string FormatOptionHelp(const std::vector<CliOption>& table) {
  constexpr size_t kColumn = 24;
  std::vector<CliOption> listed = table;
  // This extra row is only printed, so it needs no applier.
  listed.push_back({"--help, -h", nullptr, "show this text", nullptr});
  std::string text;
  for (const CliOption& option : listed) {
    std::string left = std::string("  ") + option.name;
    if (option.value_name != nullptr)
      left += std::string(" ") + option.value_name;
    // "  --port PORT" has 13 characters and gets 11 blanks. A left part of 24 or more moves its
    // help to the next line, at the same column.
    left += left.size() < kColumn
                ? std::string(kColumn - left.size(), ' ')
                : std::string("\n") + std::string(kColumn, ' ');
    text += left + option.help + "\n";
  }
  return text;
}

bool ParseInt64(const std::string& text, int64_t min, int64_t max,
                int64_t* out) {
  if (!StartsLikeNumber(text)) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would look
  // like a new one.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // The end must be the end of the string: "12x" stops too early, and so does a text with an
  // embedded NUL.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  if (value < min || value > max) return false;
  *out = static_cast<int64_t>(value);
  return true;
}

bool ParseDouble(const std::string& text, double min, double max, double* out) {
  if (!StartsLikeNumber(text)) return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // strtod also reads "inf" and "nan"; a NaN would slip through both comparisons, as they are
  // false for it.
  if (!std::isfinite(value) || value < min || value > max) return false;
  *out = value;
  return true;
}

// Keeps the bare pointer, so the target must outlive the applier.
std::function<bool(const std::string&, std::string*)> StoreTrue(bool* target) {
  return [target](const std::string&, std::string*) {
    *target = true;
    return true;
  };
}
