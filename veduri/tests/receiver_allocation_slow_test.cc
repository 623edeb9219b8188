// Allocation failures met by the receiver while it reconnects after a loss:
// the first loss fails the socket's replacement, the second the first
// allocation after it (the name's lookup). Each must be a failed attempt: the
// model reports the next loss 11 s later and, once nothing fails, reconnects.
// Waits out three loss windows of the real clock.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "mds/host_records.h"
#include "plugin/model_instance.h"
#include "sysutils/tests/failing_allocator.h"
#include "veduri/metadata_model_veduri.h"

namespace {

constexpr int kNotifyConnectionLost = 3600;
constexpr int kNotifyConnectionRestored = 3601;

// A loopback server that takes every connection and closes it at once, so
// that every connection the model makes is lost. Its own thread.
class ClosingServer {
 public:
  ClosingServer() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        listen(fd_, 8) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port_ = ntohs(address.sin_port);
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~ClosingServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }

  uint16_t port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd ready = {fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      const int peer = accept(fd_, nullptr, nullptr);
      if (peer >= 0) close(peer);
    }
  }

  const int fd_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The host's side: counts losses and arms the receiver thread's failure from
// inside the loss callback, so that the next allocations are the attempt's.
// Allocates nothing in the callback.
class ArmingHost {
 public:
  static void OnNotify(int64_t /*model_id*/, int code, void* context) {
    static_cast<ArmingHost*>(context)->Notified(code);
  }

  // Waits for a restore after the third loss; true when it came.
  bool WaitForReconnection() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(80),
                             [this] { return restored_after_ == 3; });
  }
  int Losses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return losses_;
  }
  // Restores that came after a loss whose attempt was made to fail.
  int RestoresAfterFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return restores_after_failure_;
  }
  int FailuresThrown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failures_thrown_;
  }

 private:
  void Notified(int code) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failure_armed_ && failing_allocator::Tripped()) ++failures_thrown_;
      if (code == kNotifyConnectionRestored && losses_ > 0) {
        if (failure_armed_) ++restores_after_failure_;
        restored_after_ = losses_;
      }
      failure_armed_ = false;
      if (code == kNotifyConnectionLost) {
        ++losses_;
        // 0: the socket's replacement; 1: the first allocation after it.
        if (losses_ <= 2) {
          failing_allocator::ArmThisThread(losses_ - 1);
          failure_armed_ = true;
        }
      }
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int losses_ = 0;
  int restored_after_ = 0;  // the loss count at the last restore
  int restores_after_failure_ = 0;
  int failures_thrown_ = 0;
  bool failure_armed_ = false;
};

void SetModelSetting(IPluginModel2* model, const char* name,
                     const std::string& value) {
  PropertyValueRecord record = {};
  std::strncpy(record.name, name, sizeof(record.name) - 1);
  std::strncpy(record.value, value.c_str(), sizeof(record.value) - 1);
  ASSERT_TRUE(model->SetModelSettings(&record, 1)) << name;
}

TEST(ReceiverAllocationTest, AFailedAllocationInAReconnectionIsAFailedAttempt) {
  ClosingServer server;
  ASSERT_NE(server.port(), 0);
  ArmingHost host;
  {
    ModelInstance<CMetadataModelVEDURI> model;
    model.SetNotifyCallback(&ArmingHost::OnNotify, &host);
    SetModelSetting(&model, "ModelLPRServerIP", "localhost");
    SetModelSetting(&model, "ModelLPRServerPort",
                    std::to_string(server.port()));
    ASSERT_TRUE(model.OpenModel());
    ASSERT_TRUE(model.StartModel(true));
    EXPECT_TRUE(host.WaitForReconnection()) << host.Losses() << " losses";
    int state = -1;
    model.GetModelState(&state);
    EXPECT_EQ(state, 1);  // running throughout
    EXPECT_TRUE(model.StopModel(true));
    EXPECT_TRUE(model.CloseModel());
  }
  EXPECT_EQ(host.FailuresThrown(), 2);
  EXPECT_EQ(host.RestoresAfterFailure(), 0);
}

}  // namespace
