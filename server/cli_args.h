// Command-line parsing shared by the tool programs: each program lists its
// options once, as a table, and the same table drives parsing and --help.
#ifndef SERVER_CLI_ARGS_H_
#define SERVER_CLI_ARGS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class ParseOutcome { kRun, kHelp, kError };

struct CliOption {
  const char* name;        // "--port"
  const char* value_name;  // "PORT"; null for a flag without a value
  const char* help;        // one line
  // Stores the value (empty for a flag); false with a reason in *error.
  std::function<bool(const std::string& value, std::string* error)> apply;
};

// Applies the words in order: "--name VALUE" or "--name=VALUE" for options
// with a value, "--name" for flags. "--help" or "-h" gives kHelp; an unknown
// word, a missing or unwanted value or a refused value gives kError with a
// message naming the option.
ParseOutcome ParseOptions(const std::vector<std::string>& args,
                          const std::vector<CliOption>& table,
                          std::string* error);

// One line per option: "  --port PORT   TCP port ...".
std::string FormatOptionHelp(const std::vector<CliOption>& table);

// Decimal integer with optional sign, within [min, max]; the whole text.
bool ParseInt64(const std::string& text, int64_t min, int64_t max,
                int64_t* out);

// Decimal number such as "2", "0.5" or "1e3", finite, within [min, max]; the
// whole text.
bool ParseDouble(const std::string& text, double min, double max, double* out);

// An applier for an integer option that must lie within [min, max].
template <typename T>
std::function<bool(const std::string&, std::string*)> StoreInt(int64_t min,
                                                               int64_t max,
                                                               T* target) {
  return [min, max, target](const std::string& value, std::string* error) {
    int64_t number = 0;
    if (!ParseInt64(value, min, max, &number)) {
      *error = "expects a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", not \"" + value + "\"";
      return false;
    }
    *target = static_cast<T>(number);
    return true;
  };
}

// An applier for a flag option.
std::function<bool(const std::string&, std::string*)> StoreTrue(bool* target);

#endif  // SERVER_CLI_ARGS_H_
