// End-to-end figures of the shipped form: vedurimds.dll loaded with
// LoadLibrary and driven through the host interface under wine, against the
// substitute server in this process on loopback, each figure beside a
// two-thread Winsock client (winsock_client.h) measured in the same run.
// Appends table rows named "win32: ..." to the --rows file.
//   dll_bench --rows=FILE
//   dll_bench --probe=models|clients|threads --out=FILE  (run by the first)
// A probe, in a fresh process, reads the address space around its first 100
// receivers (or bare threads), then adds more until one fails, writing what
// it has to FILE after each batch, and ends without tearing down, so that a
// process whose address space is full is never asked to do more.
#include <winsock2.h>  // and windows.h after it

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_message.h"
#include "bench/bench_row.h"
#include "bench/bench_steps.h"
#include "bench/delivery_log.h"
#include "bench/host_model.h"
#include "bench/win32/address_space.h"
#include "bench/win32/winsock_client.h"
#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tunables/tunables.h"

namespace {

constexpr char kPlugin[] = "vedurimds.dll";
constexpr char kPrefix[] = "win32: ";
constexpr int32_t kMessageChannel = 3;
constexpr int32_t kPauseMs = Tunables::kPassPauseMs;  // the receiver's
constexpr int32_t kPlateEveryMs = 1000;
constexpr int kLives = 7;
constexpr int32_t kQuietLifeMs = 300;
// On the plate line the stops fall at different points of the second, each
// at least the 100 ms a model keeps between two requests after its start.
constexpr int32_t kPlateLifeMs[kLives] = {120, 300, 1500, 700, 150, 1000, 450};
constexpr size_t kMany = 100;
constexpr size_t kTeardownThreads = 32;
constexpr size_t kConnectBatch = 16;  // within the server's listen backlog
constexpr int32_t kConnectWaitMs = 10000;
constexpr int32_t kDeliveryWaitMs = 3 * kPlateEveryMs;
constexpr size_t kCeilingCap = 2000;
constexpr size_t kSpaceAt = 100;  // receivers when the address space is read
constexpr DWORD kProbeWaitMs = 300000;
constexpr double kKiB = 1024.0;

void Progress(const std::string& line) {
  std::printf("[dll] %s\n", line.c_str());
  std::fflush(stdout);
}

double MsSince(int64_t start_ns) {
  return static_cast<double>(MonotonicNs() - start_ns) / 1e6;
}

// Sends one plate for the routed channel to every client each second, from
// a thread of its own, until destroyed.
class PlateTicker {
 public:
  explicit PlateTicker(SubstituteServer* server)
      : server_(server), thread_(&PlateTicker::Run, this) {}
  ~PlateTicker() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  void Run() {
    BenchMessageMaker maker(17);
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stop_) {
      hold.unlock();
      server_->SendToClients(maker.MakePlate(kMessageChannel, MonotonicNs()));
      hold.lock();
      changed_.wait_for(hold, std::chrono::milliseconds(kPlateEveryMs),
                        [this] { return stop_; });
    }
  }

  SubstituteServer* const server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;  // guarded by mutex_
  std::thread thread_;
};

struct LifeSamples {
  std::vector<double> model_stop_ms, model_close_ms, client_stop_ms;
};

bool ModelLife(const PluginLibrary& library, uint16_t port, int64_t id,
               int32_t life_ms, LifeSamples* samples) {
  DeliveryLog log(false);
  HostModel model(&library, id, &log);
  std::string error;
  if (!model.Prepare(port, kMessageChannel, &error) || !model.Start(true)) {
    Progress("model life: " + error + model.LastError());
    return false;
  }
  SleepMs(life_ms);
  int64_t t = MonotonicNs();
  model.Stop(true);
  samples->model_stop_ms.push_back(MsSince(t));
  t = MonotonicNs();
  model.Close();
  samples->model_close_ms.push_back(MsSince(t));
  Progress("model life of " + std::to_string(life_ms) + " ms: stop " +
           std::to_string(samples->model_stop_ms.back()) + " ms, close " +
           std::to_string(samples->model_close_ms.back()) + " ms");
  return true;
}

bool ClientLife(uint16_t port, int32_t life_ms, LifeSamples* samples) {
  DeliveryLog log(false);
  WinsockClient client(port, kPauseMs, &log);
  if (!client.Start()) {
    Progress("client life: the client did not connect");
    return false;
  }
  SleepMs(life_ms);
  const int64_t t = MonotonicNs();
  client.Stop();
  samples->client_stop_ms.push_back(MsSince(t));
  return true;
}

// Model and client lives alternate, so both see the same share of any
// background load.
bool Lives(const PluginLibrary& library, uint16_t port, const int32_t* life_ms,
           LifeSamples* samples) {
  bool ok = true;
  for (int i = 0; i < kLives && ok; ++i) {
    ok = ModelLife(library, port, 100 + i, life_ms[i], samples) &&
         ClientLife(port, life_ms[i], samples);
  }
  return ok;
}

void StopRows(const LifeSamples& s, const std::string& line,
              std::vector<BenchRow>* rows) {
  const std::string k = std::to_string(s.model_stop_ms.size());
  const char* kStop = "client stop: flag, closesocket, join";
  rows->push_back(
      {kPrefix + std::string("StopModel(true), ") + line + ", mean of " + k,
       Mean(s.model_stop_ms), "ms", kStop, Mean(s.client_stop_ms)});
  rows->push_back(
      {kPrefix + std::string("StopModel(true), ") + line + ", max of " + k,
       Max(s.model_stop_ms), "ms", kStop, Max(s.client_stop_ms)});
}

bool StartServer(SubstituteServer* server) {
  std::string error;
  if (server->Start(&error)) return true;
  Progress("server: " + error);
  return false;
}

bool LifeSection(const PluginLibrary& library, std::vector<BenchRow>* rows) {
  LifeSamples quiet;
  LifeSamples plates;
  bool ok = true;
  {
    SubstituteServer server{SubstituteServerOptions()};
    if (!StartServer(&server)) return false;
    Progress("stop and close on a quiet line");
    std::vector<int32_t> quiet_ms(kLives, kQuietLifeMs);
    ok = Lives(library, server.port(), quiet_ms.data(), &quiet) && ok;
    server.Stop();
  }
  {
    SubstituteServer server{SubstituteServerOptions()};
    if (!StartServer(&server)) return false;
    PlateTicker ticker(&server);
    Progress("stop and close on a line with a plate a second");
    ok = Lives(library, server.port(), kPlateLifeMs, &plates) && ok;
  }
  StopRows(quiet, "quiet line", rows);
  StopRows(plates, "a plate a second", rows);
  std::vector<double> closes = quiet.model_close_ms;
  closes.insert(closes.end(), plates.model_close_ms.begin(),
                plates.model_close_ms.end());
  std::vector<double> client_stops = quiet.client_stop_ms;
  client_stops.insert(client_stops.end(), plates.client_stop_ms.begin(),
                      plates.client_stop_ms.end());
  rows->push_back({kPrefix +
                       std::string("CloseModel after the stop, mean of ") +
                       std::to_string(closes.size()),
                   Mean(closes), "ms", "client stop: flag, closesocket, join",
                   Mean(client_stops)});
  return ok;
}

// ---------------------------------------------------------------- many

// Begins receivers from to `to` by calling begin(i), in batches the
// server's backlog takes, each batch waited for by batch_up(first, end);
// returns the number up before the first that failed.
size_t ConnectInBatches(SubstituteServer* server, size_t from, size_t to,
                        const std::function<bool(size_t)>& begin,
                        const std::function<bool(size_t, size_t)>& batch_up) {
  const int64_t accepted = server->ConnectionsAccepted();
  for (size_t i = from; i < to; i += kConnectBatch) {
    const size_t end = std::min(to, i + kConnectBatch);
    for (size_t j = i; j < end; ++j) {
      if (!begin(j)) return j;
    }
    if (!server->WaitForConnections(accepted + static_cast<int64_t>(end - from),
                                    kConnectWaitMs) ||
        !batch_up(i, end)) {
      return i;
    }
  }
  return to;
}

// How many of the first `count` have delivered a message, after waiting
// until all have or for kDeliveryWaitMs.
size_t Delivering(const std::vector<std::unique_ptr<DeliveryLog>>& logs,
                  size_t count) {
  auto delivered = [&logs, count] {
    return static_cast<size_t>(
        std::count_if(logs.begin(), logs.begin() + count,
                      [](const auto& log) { return log->messages() > 0; }));
  };
  WaitUntil([&] { return delivered() == count; }, kDeliveryWaitMs);
  return delivered();
}

// Models are made and started in batches; a batch is up when all of it runs.
class ModelFleet {
 public:
  ModelFleet(const PluginLibrary* library, SubstituteServer* server)
      : library_(library), server_(server) {}

  // Up to `to` running models; how many run.
  size_t Grow(size_t to) {
    return ConnectInBatches(
        server_, models_.size(), to,
        [this](size_t i) {
          logs_.push_back(std::make_unique<DeliveryLog>(false));
          models_.push_back(std::make_unique<HostModel>(
              library_, 10000 + static_cast<int64_t>(i), logs_.back().get()));
          std::string error;
          return models_[i]->Prepare(server_->port(), kMessageChannel,
                                     &error) &&
                 models_[i]->Start(false);
        },
        [this](size_t first, size_t end) {
          return WaitUntil(
              [&] {
                return std::all_of(
                    models_.begin() + first, models_.begin() + end,
                    [](const auto& m) { return m->State() == 1; });
              },
              kConnectWaitMs);
        });
  }

  const std::vector<std::unique_ptr<DeliveryLog>>& logs() const {
    return logs_;
  }

  // As the Linux bench does: every stop queued first, then the closes on
  // kTeardownThreads host threads; seconds taken.
  double Teardown() {
    const int64_t t = MonotonicNs();
    for (const auto& model : models_) model->Stop(false);
    WaitUntil(
        [this] {
          return std::all_of(models_.begin(), models_.end(),
                             [](const auto& m) { return m->State() != 1; });
        },
        3 * kConnectWaitMs);
    ForEachParallel(models_.size(), kTeardownThreads, [this](size_t i) {
      models_[i]->Close();
      models_[i].reset();
    });
    return MsSince(t) / 1000;
  }

 private:
  const PluginLibrary* const library_;
  SubstituteServer* const server_;
  std::vector<std::unique_ptr<DeliveryLog>> logs_;
  std::vector<std::unique_ptr<HostModel>> models_;
};

class ClientFleet {
 public:
  explicit ClientFleet(SubstituteServer* server) : server_(server) {}

  size_t Grow(size_t to) {
    return ConnectInBatches(
        server_, clients_.size(), to,
        [this](size_t) {
          logs_.push_back(std::make_unique<DeliveryLog>(false));
          clients_.push_back(std::make_unique<WinsockClient>(
              server_->port(), kPauseMs, logs_.back().get()));
          return clients_.back()->Start();
        },
        [](size_t, size_t) { return true; });
  }

  const std::vector<std::unique_ptr<DeliveryLog>>& logs() const {
    return logs_;
  }

  double Teardown() {
    const int64_t t = MonotonicNs();
    ForEachParallel(clients_.size(), kTeardownThreads, [this](size_t i) {
      clients_[i]->Stop();
      clients_[i].reset();
    });
    return MsSince(t) / 1000;
  }

 private:
  SubstituteServer* const server_;
  std::vector<std::unique_ptr<DeliveryLog>> logs_;
  std::vector<std::unique_ptr<WinsockClient>> clients_;
};

// `kMany` receivers up and delivering, then torn down; the seconds the
// teardown took, NAN when they never all delivered.
template <typename Fleet>
double ManyTeardown(Fleet* fleet) {
  const bool up =
      fleet->Grow(kMany) == kMany && Delivering(fleet->logs(), kMany) == kMany;
  const double seconds = fleet->Teardown();
  return up ? seconds : NAN;
}

bool ManySection(const PluginLibrary& library, std::vector<BenchRow>* rows) {
  SubstituteServer server{SubstituteServerOptions()};
  if (!StartServer(&server)) return false;
  PlateTicker ticker(&server);
  Progress(std::to_string(kMany) + " models");
  ModelFleet models(&library, &server);
  const double m = ManyTeardown(&models);
  WaitUntil([&server] { return server.ClientCount() == 0; }, kConnectWaitMs);
  Progress(std::to_string(kMany) + " clients");
  ClientFleet clients(&server);
  const double c = ManyTeardown(&clients);
  const std::string many = std::to_string(kMany);
  rows->push_back({kPrefix + many + " models: stop + close, 32 host threads", m,
                   "s", many + " clients, 10 ms pause", c});
  return m == m && c == c;
}

// ---------------------------------------------------------------- probes

// What a probe process measured: how many receivers it held, and per
// receiver, at the first kSpaceAt of them, what it added to the address
// space (address_space.h).
struct Probe {
  double count = NAN;
  double held_bytes = NAN;
  double beyond_stacks_bytes = NAN;
  double stack_bytes = NAN;
  double threads = NAN;
};

void WriteProbe(const std::string& path, const Probe& p) {
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fprintf(f, "%.17g %.17g %.17g %.17g %.17g\n", p.count, p.held_bytes,
                 p.beyond_stacks_bytes, p.stack_bytes, p.threads);
    std::fclose(f);
  }
}

Probe ReadProbe(const std::string& path) {
  Probe p;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    if (std::fscanf(f, "%lf %lf %lf %lf %lf", &p.count, &p.held_bytes,
                    &p.beyond_stacks_bytes, &p.stack_bytes, &p.threads) != 5) {
      p = Probe();
    }
    std::fclose(f);
  }
  return p;
}

void FillSpace(const AddressSpace& before, const AddressSpace& after,
               size_t count, Probe* p) {
  const double n = static_cast<double>(count);
  auto per = [n](uint64_t a, uint64_t b) {
    return (static_cast<double>(a) - static_cast<double>(b)) / n;
  };
  p->held_bytes = per(after.held_bytes(), before.held_bytes());
  p->beyond_stacks_bytes = per(after.beyond_stacks(), before.beyond_stacks());
  p->stack_bytes = per(after.stack_bytes, before.stack_bytes);
  p->threads = static_cast<double>(after.stacks - before.stacks) / n;
}

// Writes the probe and ends the process at once: a process whose address
// space is full is never asked to tear down.
[[noreturn]] void EndProbe(const std::string& kind, const std::string& out,
                           const Probe& p) {
  WriteProbe(out, p);
  Progress(kind + ": " + std::to_string(p.count) + " held");
  TerminateProcess(GetCurrentProcess(), 0);
  std::abort();
}

// Grows the fleet, kSpaceAt first with the address space read around them,
// then batch by batch until a receiver fails, writing the probe after each
// batch; at the end, counts those that deliver.
template <typename Fleet>
[[noreturn]] void ProbeFleet(const std::string& kind, const std::string& out,
                             Fleet* fleet) {
  Probe p;
  const AddressSpace before = ReadAddressSpace();
  size_t running = fleet->Grow(kSpaceAt);
  if (running == kSpaceAt && Delivering(fleet->logs(), kSpaceAt) == kSpaceAt) {
    FillSpace(before, ReadAddressSpace(), kSpaceAt, &p);
  }
  p.count = static_cast<double>(running);
  WriteProbe(out, p);
  for (size_t target = kSpaceAt + kConnectBatch;
       running + kConnectBatch == target && target <= kCeilingCap;
       target += kConnectBatch) {
    running = fleet->Grow(target);
    p.count = static_cast<double>(running);
    WriteProbe(out, p);
  }
  p.count = static_cast<double>(Delivering(fleet->logs(), running));
  EndProbe(kind, out, p);
}

DWORD WINAPI WaitForRelease(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

// Threads with nothing of ours on them, each reserving what a client's does.
[[noreturn]] void ProbeThreads(const std::string& out) {
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Probe p;
  const AddressSpace before = ReadAddressSpace();
  size_t made = 0;
  for (; made < 4 * kCeilingCap; ++made) {
    if (made == kSpaceAt) FillSpace(before, ReadAddressSpace(), kSpaceAt, &p);
    if (CreateThread(nullptr, WinsockClient::kStackReserve, &WaitForRelease,
                     release, STACK_SIZE_PARAM_IS_A_RESERVATION,
                     nullptr) == nullptr) {
      break;
    }
  }
  p.count = static_cast<double>(made);
  EndProbe("threads", out, p);
}

int RunProbe(const std::string& kind, const std::string& out) {
  if (kind == "threads") ProbeThreads(out);
  SubstituteServer server{SubstituteServerOptions()};
  if (!StartServer(&server)) return 1;
  PlateTicker ticker(&server);
  if (kind == "clients") {
    ClientFleet clients(&server);
    ProbeFleet(kind, out, &clients);
  }
  PluginLibrary library;
  std::string error;
  if (!library.Load(kPlugin, &error)) {
    Progress(error);
    return 1;
  }
  ModelFleet models(&library, &server);
  ProbeFleet(kind, out, &models);
}

// Runs this program with --probe=kind in a fresh process of its own, so
// that nothing an earlier section freed is there to be reused.
Probe RunProbeProcess(const std::string& kind, const std::string& out) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof(self));
  std::string command = std::string("\"") + self + "\" --probe=" + kind +
                        " --out=\"" + out + "\"";
  std::remove(out.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return Probe();
  }
  if (WaitForSingleObject(process.hProcess, kProbeWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const Probe p = ReadProbe(out);
  std::remove(out.c_str());
  return p;
}

bool ProbeSection(const std::string& rows_path, std::vector<BenchRow>* rows) {
  const std::string out = rows_path + ".probe";
  Progress("models in one process, until one fails");
  const Probe m = RunProbeProcess("models", out);
  Progress("two-thread clients in one process, until one fails");
  const Probe c = RunProbeProcess("clients", out);
  Progress("bare threads in one process, until one fails");
  const Probe t = RunProbeProcess("threads", out);
  // What a thread holds beyond its stack allocation is the system's (under
  // wine, its own stack of 1 MiB), not the receiver's.
  const double thread_extra = t.beyond_stacks_bytes;
  auto beyond = [thread_extra](const Probe& p) {
    return (p.beyond_stacks_bytes - p.threads * thread_extra) / kKiB;
  };
  const std::string at = std::to_string(kSpaceAt);
  const std::string baseline = at + " two-thread clients, 128 KiB reserved";
  rows->push_back({kPrefix + std::string("models in one process"), m.count,
                   "models", "two-thread Winsock clients, 128 KiB reserved",
                   c.count});
  rows->push_back({kPrefix + at + " models: threads per model", m.threads,
                   "threads", baseline, c.threads});
  rows->push_back({kPrefix + at + " models: thread stacks per model",
                   m.stack_bytes / kKiB, "KiB", baseline,
                   c.stack_bytes / kKiB});
  rows->push_back({kPrefix + std::string("address space per model beyond "
                                         "stacks"),
                   beyond(m), "KiB", baseline, beyond(c)});
  rows->push_back({kPrefix + std::string("address space per bare thread, "
                                         "128 KiB reserved"),
                   t.held_bytes / kKiB, "KiB", "its reservation",
                   static_cast<double>(WinsockClient::kStackReserve) / kKiB});
  rows->push_back({kPrefix + std::string("bare threads in one process, "
                                         "128 KiB reserved"),
                   t.count, "threads", "threads of the clients held",
                   2 * c.count});
  return m.count == m.count && c.count == c.count && t.count == t.count;
}

bool TakeValue(const char* arg, const char* flag, std::string* value) {
  const size_t n = std::strlen(flag);
  if (std::strncmp(arg, flag, n) != 0) return false;
  *value = arg + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string rows_path;
  std::string probe;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (!TakeValue(argv[i], "--rows=", &rows_path) &&
        !TakeValue(argv[i], "--probe=", &probe) &&
        !TakeValue(argv[i], "--out=", &out)) {
      std::fprintf(stderr, "dll_bench: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!probe.empty()) return RunProbe(probe, out);
  if (rows_path.empty()) {
    std::fprintf(stderr, "usage: dll_bench --rows=FILE\n");
    return 2;
  }
  PluginLibrary library;
  std::string error;
  if (!library.Load(kPlugin, &error)) {
    std::fprintf(stderr, "dll_bench: %s\n", error.c_str());
    return 1;
  }
  bool ok = true;
  std::vector<BenchRow> rows;
  auto flush = [&rows_path, &rows, &ok] {
    if (!AppendBenchRows(rows_path, rows)) ok = false;
    rows.clear();
  };
  ok = LifeSection(library, &rows) && ok;
  flush();
  ok = ManySection(library, &rows) && ok;
  flush();
  ok = ProbeSection(rows_path, &rows) && ok;
  flush();
  Progress(ok ? "done" : "done, with failures");
  return ok ? 0 : 1;
}
