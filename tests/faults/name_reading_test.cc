// Each server text, as the system's own lookup answers it and as the kit
// does, with a private hosts file and a resolver stand-in that answers every
// name: whatever the system answers, the kit answers the same, and a final
// dot is the same name. Runs in a child with network and mount namespaces of
// its own; no query leaves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sysutils/name_lookup.h"
#include "sysutils/status.h"
#include "tests/faults/namespace_child.h"
#include "tests/faults/private_files.h"

namespace faults {
namespace {

constexpr char kResolved[] = "127.0.53.1";  // the stand-in's one answer
constexpr char kResolverConfig[] =
    "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n";
constexpr char kHosts[] =
    "127.0.0.1 localhost\n"
    "10.1.1.1 lpr.example LPR_SRV01\n"
    "010.0.0.2 leading-zero\n"  // the system passes over this line
    "10.1.1.3 absolute.example.\n";
constexpr int64_t kLookupMs = 5000;
constexpr int64_t kChildTimeoutMs = 120000;

struct Row {
  std::string text;
  const char* system;  // getaddrinfo's answer; null: none
  const char* kit;     // LookUpIPv4's answer; null: none
};

std::string Shown(const char* address) {
  return address != nullptr ? address : "none";
}

const Row kRows[] = {
    {"localhost", "127.0.0.1", "127.0.0.1"},
    {"LOCALHOST", "127.0.0.1", "127.0.0.1"},
    {"lpr.example", "10.1.1.1", "10.1.1.1"},
    {"LPR_SRV01", "10.1.1.1", "10.1.1.1"},
    {"absolute.example.", "10.1.1.3", "10.1.1.3"},
    // A final dot is the same name; the system asks the resolver for it.
    {"localhost.", kResolved, "127.0.0.1"},
    {"lpr.example.", kResolved, "10.1.1.1"},
    {"absolute.example", kResolved, "10.1.1.3"},
    // Through the resolver.
    {"LPR_SRV02", kResolved, kResolved},
    {"lpr.123", kResolved, kResolved},
    {"leading-zero", kResolved, kResolved},
    {"127.0.0.1.", kResolved, kResolved},
    {"_", kResolved, kResolved},
    {".", kResolved, kResolved},
    // Numbers in every form the system reads.
    {"127.1", "127.0.0.1", "127.0.0.1"},
    {"2130706433", "127.0.0.1", "127.0.0.1"},
    {"127.0.0.010", "127.0.0.8", "127.0.0.8"},
    {"0x7f.1", "127.0.0.1", "127.0.0.1"},
    // What the system refuses.
    {"127.0.0.1:7000", nullptr, nullptr},
    {"plates example", nullptr, nullptr},
    {"-plates", nullptr, nullptr},
    {"plates..example", nullptr, nullptr},
    {"1.2.3.4.5", nullptr, nullptr},
    {std::string(64, 'a') + ".example", nullptr, nullptr},
    {"", nullptr, nullptr},
};

TEST(NameReadingTest, TheKitAnswersWhatTheSystemAnswers) {
  const Verdict verdict = RunInPrivateNetwork(
      [] {
        Verdict unmet;
        if (!EnterPrivateMounts(&unmet) ||
            !ReplaceSystemFile("/etc/hosts", kHosts, &unmet) ||
            !ReplaceSystemFile("/etc/resolv.conf", kResolverConfig, &unmet)) {
          return unmet;
        }
        const std::unique_ptr<ResolverStandIn> resolver =
            ResolverStandIn::Start(kResolved, &unmet);
        if (!resolver) return unmet;
        // The child's own service: its end joins every helper before the
        // child exits, which a thread checker would otherwise call a leak.
        SysUtils::NameLookupService lookups(&SysUtils::SystemLookUpIPv4,
                                            SysUtils::HostsFilePath());
        std::string wrong;
        for (const Row& row : kRows) {
          std::string system;
          const bool system_found =
              SysUtils::SystemLookUpIPv4(row.text, &system) ==
              SysUtils::kSuccess;
          std::string kit;
          const bool kit_found = lookups.LookUpIPv4(row.text, kLookupMs,
                                                    &kit) == SysUtils::kSuccess;
          const std::string got_system = system_found ? system : "none";
          const std::string got_kit = kit_found ? kit : "none";
          if (got_system != Shown(row.system) || got_kit != Shown(row.kit)) {
            wrong += "\n\"" + row.text + "\": system " + got_system +
                     " (expected " + Shown(row.system) + "), kit " + got_kit +
                     " (expected " + Shown(row.kit) + ")";
          }
        }
        if (!wrong.empty()) return Verdict::Failed(wrong);
        return Verdict::Passed("every text read as expected");
      },
      kChildTimeoutMs);
  if (verdict.outcome == Verdict::kSkipped) GTEST_SKIP() << verdict.text;
  EXPECT_EQ(verdict.outcome, Verdict::kPassed) << verdict.text;
}

}  // namespace
}  // namespace faults
