#include "sysutils/name_lookup.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

// Only names the machine answers itself: no query leaves it.
TEST(NameLookupTest, AnswersWithinTheDeadline) {
  const struct {
    const char* host;
    const char* address;  // null: the lookup fails
  } kCases[] = {
      {"127.0.0.1", "127.0.0.1"},  // numeric: taken as it is
      {"127.1.2.3", "127.1.2.3"},
      {"localhost", "127.0.0.1"},  // the hosts file
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    const Status status = LookUpIPv4(c.host, 2000, &address);
    if (c.address == nullptr) {
      EXPECT_NE(status, kSuccess) << c.host;
      EXPECT_EQ(address, "unchanged") << c.host;
    } else {
      EXPECT_EQ(status, kSuccess) << c.host;
      EXPECT_EQ(address, c.address) << c.host;
    }
  }
}

// The system's lookup as a test holds it: it answers "10.0.0.1" only once
// the gate opens, which it does at the latest when the test case ends.
class HeldResolver {
 public:
  ~HeldResolver() { Open(); }

  NameLookupService::SystemLookup Lookup() {
    return [this](const std::string& /*host*/, std::string* address) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++calls_;
      opened_.wait(lock, [this] { return open_; });
      ++returned_;
      *address = "10.0.0.1";
      return kSuccess;
    };
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int Returned() {
    std::lock_guard<std::mutex> lock(mutex_);
    return returned_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  int calls_ = 0;
  int returned_ = 0;
};

// Waits up to 10 s for a helper thread to come to what the test expects.
template <typename Predicate>
bool Eventually(Predicate done) {
  for (int i = 0; i < 1000 && !done(); ++i) SleepMs(10);
  return done();
}

constexpr int64_t kShortMs = 30;

TEST(NameLookupServiceTest, AnUnansweredNameIsGivenUpAndItsHelperShared) {
  HeldResolver resolver;
  NameLookupService service(resolver.Lookup(), "no-such-hosts-file");
  std::string address = "unchanged";
  EXPECT_TRUE(IsTimeUp(service.LookUpIPv4("silent", kShortMs, &address)));
  EXPECT_TRUE(IsTimeUp(service.LookUpIPv4("silent", kShortMs, &address)));
  EXPECT_EQ(address, "unchanged");
  EXPECT_EQ(resolver.Calls(), 1);  // the second caller joined the first
  EXPECT_EQ(service.BusyForTest(), 1u);
  // A caller still waiting when the answer comes gets it.
  std::thread opener([&resolver] {
    SleepMs(50);
    resolver.Open();
  });
  EXPECT_EQ(service.LookUpIPv4("silent", 10000, &address), kSuccess);
  opener.join();
  EXPECT_EQ(address, "10.0.0.1");
  EXPECT_EQ(resolver.Calls(), 1);
  EXPECT_TRUE(Eventually([&] { return service.BusyForTest() == 0; }));
}

TEST(NameLookupServiceTest, LingeringHelpersAreBoundedAndStarveNoOtherName) {
  char hosts_path[] = "name_lookup_test_hosts";
  FILE* hosts = std::fopen(hosts_path, "w");
  ASSERT_NE(hosts, nullptr);
  std::fputs("# a test's own\n10.9.8.7  plates.example  plates\n", hosts);
  std::fclose(hosts);
  HeldResolver resolver;
  std::thread opener;
  {
    NameLookupService service(resolver.Lookup(), hosts_path);
    const int names = static_cast<int>(NameLookupService::kMostHelpers) + 4;
    std::string address;
    for (int i = 0; i < names; ++i) {
      const std::string name = "silent" + std::to_string(i);
      EXPECT_TRUE(IsTimeUp(service.LookUpIPv4(name, kShortMs, &address)))
          << name;
    }
    // Past the bound a name waited for a free helper and asked nothing.
    EXPECT_EQ(resolver.Calls(),
              static_cast<int>(NameLookupService::kMostHelpers));
    EXPECT_EQ(service.BusyForTest(), NameLookupService::kMostHelpers);
    // With no time to wait at all, what the machine knows still answers.
    const struct {
      const char* host;
      const char* address;
    } kKnown[] = {
        {"127.0.0.1", "127.0.0.1"},     {"192.168.001.020", "192.168.1.16"},
        {"plates.example", "10.9.8.7"}, {"PLATES", "10.9.8.7"},
        {"localhost", "127.0.0.1"},
    };
    for (const auto& known : kKnown) {
      address.clear();
      EXPECT_EQ(service.LookUpIPv4(known.host, 0, &address), kSuccess)
          << known.host;
      EXPECT_EQ(address, known.address) << known.host;
    }
    EXPECT_EQ(service.LookUpIPv4("", 0, &address), kRefused);
    // The end of the service waits for every helper it started.
    opener = std::thread([&resolver] {
      SleepMs(50);
      resolver.Open();
    });
  }
  opener.join();
  EXPECT_EQ(resolver.Returned(),
            static_cast<int>(NameLookupService::kMostHelpers));
  std::remove(hosts_path);
}

// What the machine answers itself is answered at once, a final dot aside;
// every other text goes to the system as it was typed, however odd, since
// only the system knows what its resolver makes of it.
TEST(NameLookupServiceTest, AsksTheSystemForAllItCannotAnswer) {
  using namespace std::string_literals;
  char hosts_path[] = "name_lookup_test_asked_hosts";
  FILE* hosts = std::fopen(hosts_path, "w");
  ASSERT_NE(hosts, nullptr);
  std::fputs("10.9.8.7 lpr.example LPR_SRV01\n", hosts);
  std::fclose(hosts);
  std::string asked;
  NameLookupService service(
      [&asked](const std::string& host, std::string* address) {
        asked = host;
        *address = "10.0.0.1";
        return kSuccess;
      },
      hosts_path);
  const struct {
    std::string text;
    bool asked;
    const char* address;  // null: NameNotFoundStatus
  } kCases[] = {
      {"127.1", false, "127.0.0.1"},
      {"2130706433", false, "127.0.0.1"},
      {"127.0.0.010", false, "127.0.0.8"},
      {"lpr.example.", false, "10.9.8.7"},
      {"lpr_srv01", false, "10.9.8.7"},
      {"localhost.", false, "127.0.0.1"},
      {"LocalHost", false, "127.0.0.1"},
      {"LPR_SRV02", true, "10.0.0.1"},
      {"lpr.123", true, "10.0.0.1"},
      {"plates.example.", true, "10.0.0.1"},
      {"127.0.0.1.", true, "10.0.0.1"},
      {"1.2.3.4.5", true, "10.0.0.1"},
      {"127.0.0.1:7000", true, "10.0.0.1"},
      {"plates example", true, "10.0.0.1"},
      {"plates\0x"s, false, nullptr},  // the system would see "plates"
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    asked = "none";
    std::string address = "unchanged";
    const Status status = service.LookUpIPv4(c.text, 10000, &address);
    EXPECT_EQ(asked, c.asked ? c.text : "none");
    EXPECT_EQ(status, c.address != nullptr ? kSuccess : NameNotFoundStatus());
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged");
  }
  std::remove(hosts_path);
}

TEST(NameLookupServiceTest, AFailingSystemLookupIsAnswerNotAWait) {
  NameLookupService service(
      [](const std::string&, std::string*) -> Status {
        throw std::bad_alloc();
      },
      "no-such-hosts-file");
  std::string address = "unchanged";
  const Status status = service.LookUpIPv4("plates", 10000, &address);
  EXPECT_NE(status, kSuccess);
  EXPECT_FALSE(IsTimeUp(status));
  EXPECT_EQ(address, "unchanged");
  EXPECT_TRUE(Eventually([&] { return service.BusyForTest() == 0; }));
}

}  // namespace
}  // namespace SysUtils
