// A stand-in for the plug-in library: a module that carries the kit and makes
// kit objects when its loader asks, so the runtime root lives and dies with
// the module.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "sysutils/apr_cond.h"
#include "sysutils/apr_pool.h"
#include "sysutils/apr_tcp_socket.h"
#include "sysutils/apr_thread_worker.h"
#include "sysutils/sleep.h"

namespace {

class StopOnCommand : public SysUtils::AprThreadWorker {
 private:
  void Run() override {
    int32_t command = -1;
    while (!PollCommand(&command)) SysUtils::SleepMs(1);
    Reply(command);
  }
};

void MakeOneOfEach() {
  SysUtils::AprPool pool(SysUtils::AprObject::kPoolMaxFree);
  SysUtils::AprCond cond;
  SysUtils::AprTcpSocket socket;
  StopOnCommand worker;
  if (worker.Start()) worker.End();
}

}  // namespace

// Builds and destroys kit objects on that many threads at once.
extern "C" __attribute__((visibility("default"))) void MakeKitObjects(
    int32_t threads) {
  std::atomic<bool> go(false);
  std::vector<std::thread> makers;
  for (int32_t i = 0; i < threads; ++i) {
    makers.emplace_back([&go] {
      while (!go.load()) std::this_thread::yield();
      MakeOneOfEach();
    });
  }
  go.store(true);
  for (std::thread& t : makers) t.join();
}
