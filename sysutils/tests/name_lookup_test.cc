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
        {"127.0.0.1", "127.0.0.1"},     {"192.168.001.020", "192.168.1.20"},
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

// A text no resolver could take for a host name gets the system's own
// not-found status at once; a host name, however odd, is asked.
TEST(NameLookupServiceTest, AsksTheSystemOnlyForHostNames) {
  int calls = 0;
  NameLookupService service(
      [&calls](const std::string&, std::string* address) {
        ++calls;
        *address = "10.0.0.1";
        return kSuccess;
      },
      "no-such-hosts-file");
  const struct {
    const char* text;
    bool asked;
  } kCases[] = {
      {"127.0.0.1:7000", false}, {"plates:7000", false},
      {"plates example", false}, {"plates..example", false},
      {"-plates", false},        {"plates_1", false},
      {"1.2.3", false},          {"plates.example", true},
      {"plates.example.", true}, {"3com", true},
  };
  for (const auto& c : kCases) {
    calls = 0;
    std::string address = "unchanged";
    const Status status = service.LookUpIPv4(c.text, 10000, &address);
    EXPECT_EQ(calls, c.asked ? 1 : 0) << c.text;
    EXPECT_EQ(status, c.asked ? kSuccess : NameNotFoundStatus()) << c.text;
    EXPECT_EQ(address, c.asked ? "10.0.0.1" : "unchanged") << c.text;
  }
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
