#include "tools/cli_args.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// strtoll and strtod skip leading blanks; a command-line number must not.
bool StartsLikeNumber(const std::string& text) {
  return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
}

// Stream output drops trailing zeros, so a limit of 60.0 reads "60" in a message. It keeps six
// significant digits, enough for messages but not for storing values.
std::string Trimmed(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

CommandLine::CommandLine(const std::string& program,
                         const std::string& description)
    : app_(description, program) {
  app_.get_formatter()->column_width(26);
}

CLI::Option* CommandLine::Add(const std::string& name,
                              const std::string& value_name,
                              const std::string& help, Apply apply,
                              bool repeatable) {
  // Values are stored by CLI11 and applied after parsing, in command-line
  // order, so the callback only accepts them.
  CLI::Option* option =
      app_.add_option(
              name, [](const CLI::results_t&) { return true; }, help)
          ->type_name(value_name)
          ->expected(1);
  if (repeatable) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  appliers_.emplace_back(option, std::move(apply));
  return option;
}

const char* ProgramVersion() { return MDS_VERSION; }

void CommandLine::AddVersionFlag() {
  app_.set_version_flag("--version", ProgramVersion(),
                        "print the version and exit");
}

CLI::Option* CommandLine::AddFlag(const std::string& name,
                                  const std::string& help, bool* target) {
  return app_.add_flag(name, *target, help);
}

ParseOutcome CommandLine::Parse(const std::vector<std::string>& args,
                                std::string* error) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app_.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return ParseOutcome::kHelp;
  } catch (const CLI::CallForVersion&) {
    return ParseOutcome::kVersion;
  } catch (const CLI::ParseError& e) {
    *error = e.what();
    return ParseOutcome::kError;
  }
  std::map<const CLI::Option*, size_t> used;
  for (const CLI::Option* option : app_.parse_order()) {
    auto applier = std::find_if(
        appliers_.begin(), appliers_.end(),
        [option](const auto& entry) { return entry.first == option; });
    if (applier == appliers_.end()) continue;  // a flag, stored by CLI11
    const size_t index = used[option]++;
    if (index >= option->results().size()) continue;
    std::string reason;
    if (!applier->second(option->results()[index], &reason)) {
      *error = option->get_name() + ": " + reason;
      return ParseOutcome::kError;
    }
  }
  return ParseOutcome::kRun;
}

bool ParseInt64(const std::string& text, int64_t min, int64_t max,
                int64_t* out) {
  if (!StartsLikeNumber(text)) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // Stopping short of the end refuses "12x", and also a lone "-", where no digit is read.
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
  // strtod accepts "nan" and "inf". A NaN would pass both range tests, as comparisons with it are
  // false, hence the separate test for finite values.
  if (!std::isfinite(value) || value < min || value > max) return false;
  *out = value;
  return true;
}

CommandLine::Apply StoreDecimal(double min, double max, double* target) {
  return [min, max, target](const std::string& value, std::string* error) {
    if (ParseDouble(value, min, max, target)) return true;
    *error = "expects a number from " + Trimmed(min) + " to " + Trimmed(max) +
             ", not \"" + value + "\"";
    return false;
  };
}

// The limits apply to the seconds as typed, before scaling. Adding 0.5 ahead of the truncating
// cast rounds positive values to the nearest millisecond: 0.0016 becomes 2.1 and is stored as 2,
// 0.0014 becomes 1.9 and is stored as 1. A refused value leaves the target as it was.
CommandLine::Apply StoreSecondsAsMs(double min, double max,
                                    int64_t* target_ms) {
  return [min, max, target_ms](const std::string& value, std::string* error) {
    double seconds = 0;
    if (!ParseDouble(value, min, max, &seconds)) {
      *error = "expects seconds from " + Trimmed(min) + " to " + Trimmed(max) +
               ", not \"" + value + "\"";
      return false;
    }
    *target_ms = static_cast<int64_t>(seconds * 1000.0 + 0.5);
    return true;
  };
}
