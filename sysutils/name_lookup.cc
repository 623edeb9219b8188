#include "sysutils/name_lookup.h"

#include <apr_errno.h>

#include <new>
#include <utility>

#include "sysutils/apr_root.h"
#include "sysutils/apr_thread.h"
#include "sysutils/hosts_file.h"
#include "sysutils/tick_count.h"

namespace SysUtils {
namespace {

constexpr char kLocalhost[] = "localhost";
constexpr char kLoopback[] = "127.0.0.1";

}  // namespace

// One name asked of the system, shared by its callers. The record outlives
// its helper: the helper is its last member, so it is joined first.
struct NameLookupService::Pending {
  explicit Pending(const std::string& name) : host(name) {}

  const std::string host;
  bool done = false;  // the rest guarded by the service's lock_
  Status status = APR_EGENERAL;
  std::string address;
  std::unique_ptr<Helper> helper;
};

// The thread that waits for the system's answer to one name.
class NameLookupService::Helper : public AprThread {
 public:
  Helper(NameLookupService* service, Pending* pending)
      : AprThread(RuntimeUse::kEndedByRoot),
        service_(service),
        pending_(pending) {}
  // Joined here: the thread runs this class's ThreadMain.
  ~Helper() override { Join(); }

 private:
  void ThreadMain() override {
    std::string address;
    Status status = APR_ENOMEM;
    try {
      status = service_->system_lookup_(pending_->host, &address);
    } catch (...) {
      // Its callers learn of the failure rather than wait for nothing.
    }
    service_->Finish(pending_, status, std::move(address));
    hold_.LetGoAndEnd();
  }

  NameLookupService* const service_;
  Pending* const pending_;
  ModuleHold hold_;
};

NameLookupService::NameLookupService(SystemLookup system_lookup,
                                     std::string hosts_file)
    : system_lookup_(std::move(system_lookup)),
      hosts_file_(std::move(hosts_file)),
      busy_(0) {}

NameLookupService::~NameLookupService() {
  PendingMap all;
  {
    ScopedLock lock(&lock_);
    all.swap(pending_);
  }
  // Outside the lock, which each helper takes to finish.
  all.clear();
}

size_t NameLookupService::BusyForTest() {
  ScopedLock lock(&lock_);
  return busy_;
}

Status NameLookupService::LookUpIPv4(const std::string& host,
                                     int64_t timeout_ms, std::string* address) {
  if (host.empty()) return kRefused;
  // The system would be given the text up to its NUL, another name.
  if (host.find('\0') != std::string::npos) return NameNotFoundStatus();
  try {
    std::string found;
    if (ParseIPv4(host, &found) || FindInHostsFile(hosts_file_, host, &found)) {
      *address = found;
      return kSuccess;
    }
    // What a hosts file leaves out, Windows and RFC 6761 still answer.
    if (SameHostName(host, kLocalhost)) {
      *address = kLoopback;
      return kSuccess;
    }
    // Every other text as it was typed: only the system knows what its
    // resolver makes of it.
    return AskSystem(host, timeout_ms, address);
  } catch (const std::bad_alloc&) {
    return APR_ENOMEM;
  }
}

Status NameLookupService::AskSystem(const std::string& host, int64_t timeout_ms,
                                    std::string* address) {
  const bool has_deadline = timeout_ms >= 0;
  const uint64_t deadline_ms =
      MonotonicMs() + static_cast<uint64_t>(has_deadline ? timeout_ms : 0);
  // Declared before the lock: the last owner joins the helper, unlocked.
  Records finished;
  std::shared_ptr<Pending> pending;
  ScopedLock lock(&lock_);
  TakeFinished(&finished);
  for (;;) {
    const auto shared = pending_.find(host);
    if (shared != pending_.end()) {
      pending = shared->second;
      break;
    }
    if (busy_ < kMostHelpers) {
      // Everything that can fail comes before the record is published: its
      // map node is made apart and moved in, which allocates nothing, once
      // the helper runs. Until then a failure leaves no record, thread or
      // module hold behind; the helper waits for lock_ to finish.
      // Not make_shared: its type tag would keep the library from unloading.
      std::shared_ptr<Pending> fresh(new Pending(host));
      fresh->helper = std::make_unique<Helper>(this, fresh.get());
      PendingMap unpublished;
      unpublished.emplace(host, fresh);
      PendingMap::node_type node = unpublished.extract(unpublished.begin());
      if (!fresh->helper->Start()) return APR_EGENERAL;
      pending_.insert(std::move(node));
      ++busy_;
      pending = std::move(fresh);
      break;
    }
    if (!WaitUntil(has_deadline, deadline_ms)) return APR_TIMEUP;
    TakeFinished(&finished);
  }
  while (!pending->done) {
    if (!WaitUntil(has_deadline, deadline_ms)) return APR_TIMEUP;
  }
  if (pending->status != kSuccess) return pending->status;
  *address = pending->address;
  return kSuccess;
}

void NameLookupService::TakeFinished(Records* finished) {
  // Room first, so that nothing is moved when there is none.
  finished->reserve(finished->size() + pending_.size());
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second->done) {
      finished->push_back(std::move(it->second));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
}

bool NameLookupService::WaitUntil(bool has_deadline, uint64_t deadline_ms) {
  if (!has_deadline) {
    changed_.Wait(&lock_, -1);
    return true;
  }
  const uint64_t now_ms = MonotonicMs();
  if (now_ms >= deadline_ms) return false;
  changed_.Wait(&lock_, static_cast<int64_t>(deadline_ms - now_ms));
  return true;
}

void NameLookupService::Finish(Pending* pending, Status status,
                               std::string address) {
  {
    ScopedLock lock(&lock_);
    pending->status = status;
    pending->address = std::move(address);
    pending->done = true;
    --busy_;
  }
  changed_.WakeAll();
}

Status LookUpIPv4(const std::string& host, int64_t timeout_ms,
                  std::string* address) {
  return AprRoot::Instance()->Lookups()->LookUpIPv4(host, timeout_ms, address);
}

}  // namespace SysUtils
