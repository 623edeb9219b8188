// The command line of a tool program on CLI11: each program lists its
// options once, and the same table drives parsing and --help. Values are
// applied in the order they stand on the command line, so a later option
// can override an earlier one. One thread.
#ifndef TOOLS_CLI_ARGS_H_
#define TOOLS_CLI_ARGS_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class ParseOutcome { kRun, kHelp, kVersion, kError };

// The version of the build, which the model reports too ("2.3.1.0").
const char* ProgramVersion();

class CommandLine {
 public:
  // Stores one value of an option; false with a reason in *error.
  using Apply =
      std::function<bool(const std::string& value, std::string* error)>;

  CommandLine(const std::string& program, const std::string& description);

  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // An option with one value ("--name VALUE" or "--name=VALUE"); repeatable
  // options may be given any number of times, the others once.
  CLI::Option* Add(const std::string& name, const std::string& value_name,
                   const std::string& help, Apply apply,
                   bool repeatable = false);
  CLI::Option* AddFlag(const std::string& name, const std::string& help,
                       bool* target);
  // A decimal integer within [min, max].
  template <typename T>
  CLI::Option* AddWholeNumber(const std::string& name,
                              const std::string& value_name,
                              const std::string& help, int64_t min, int64_t max,
                              T* target);
  // --version: Parse gives kVersion, and the program prints its name and
  // ProgramVersion().
  void AddVersionFlag();
  // Text placed after the option list in --help.
  void SetFooter(const std::string& footer) { app_.footer(footer); }

  // args without the program name. --help or -h anywhere gives kHelp (and
  // --version, where added, kVersion); an
  // unknown word, a missing, extra or refused value gives kError with a
  // message naming the option.
  ParseOutcome Parse(const std::vector<std::string>& args, std::string* error);
  std::string Help() const { return app_.help(); }

 private:
  CLI::App app_;
  std::vector<std::pair<CLI::Option*, Apply>> appliers_;
};

// Decimal integer with optional sign, within [min, max]; the whole text.
bool ParseInt64(const std::string& text, int64_t min, int64_t max,
                int64_t* out);

// Decimal number such as "2", "0.5" or "1e3", finite, within [min, max]; the
// whole text.
bool ParseDouble(const std::string& text, double min, double max, double* out);

// An applier for a number of seconds within [min, max], stored as whole
// milliseconds.
CommandLine::Apply StoreSecondsAsMs(double min, double max, int64_t* target_ms);
// An applier for a decimal number within [min, max].
CommandLine::Apply StoreDecimal(double min, double max, double* target);

template <typename T>
CLI::Option* CommandLine::AddWholeNumber(const std::string& name,
                                         const std::string& value_name,
                                         const std::string& help, int64_t min,
                                         int64_t max, T* target) {
  return Add(name, value_name, help,
             [min, max, target](const std::string& value, std::string* error) {
               int64_t number = 0;
               if (!ParseInt64(value, min, max, &number)) {
                 *error = "expects a whole number from " + std::to_string(min) +
                          " to " + std::to_string(max) + ", not \"" + value +
                          "\"";
                 return false;
               }
               *target = static_cast<T>(number);
               return true;
             });
}

#endif  // TOOLS_CLI_ARGS_H_
