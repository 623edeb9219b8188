#include "sysutils/name_lookup.h"

#include <apr_errno.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include "sysutils/apr_root.h"

namespace SysUtils {

// One asynchronous request; the system holds its address until it is done.
class LingeringLookups::Lookup {
 public:
  explicit Lookup(const std::string& host) : name_(host) {
    std::memset(&hints_, 0, sizeof(hints_));
    hints_.ai_family = AF_INET;
    hints_.ai_socktype = SOCK_STREAM;
    std::memset(&request_, 0, sizeof(request_));
    request_.ar_name = name_.c_str();
    request_.ar_request = &hints_;
    list_[0] = &request_;
  }
  ~Lookup() {
    if (request_.ar_result != nullptr) freeaddrinfo(request_.ar_result);
  }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  bool Begin() { return getaddrinfo_a(GAI_NOWAIT, list_, 1, nullptr) == 0; }
  // The request's error, EAI_INPROGRESS while it runs.
  int Error() { return gai_error(&request_); }
  // Waits at most timeout_ms (forever when negative) for the request.
  void Wait(int64_t timeout_ms) {
    struct timespec limit = {static_cast<time_t>(timeout_ms / 1000),
                             static_cast<long>((timeout_ms % 1000) * 1000000)};
    const struct gaicb* const list[1] = {&request_};
    gai_suspend(list, 1, timeout_ms < 0 ? nullptr : &limit);
  }
  // True when the system gave the request up before it ran.
  bool Cancel() { return gai_cancel(&request_) == EAI_CANCELED; }
  const struct addrinfo* Result() const { return request_.ar_result; }

 private:
  const std::string name_;
  struct addrinfo hints_;
  struct gaicb request_;
  struct gaicb* list_[1];
};

namespace {

Status FromLookupError(int error) {
  return error == EAI_SYSTEM ? APR_FROM_OS_ERROR(errno)
                             : error + APR_OS_START_EAIERR;
}

}  // namespace

Status LookUpIPv4(const std::string& host, int64_t timeout_ms,
                  std::string* address) {
  struct in_addr numeric;
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
    *address = host;
    return kSuccess;
  }
  LingeringLookups* lingering = AprRoot::Instance()->Lookups();
  lingering->Reap();
  auto lookup = std::make_unique<LingeringLookups::Lookup>(host);
  if (!lookup->Begin()) return APR_EGENERAL;
  // gai_suspend returns on any completion and on signals: loop on the clock.
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (lookup->Error() != EAI_INPROGRESS) break;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t spent = (now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1000000;
    if (timeout_ms >= 0 && spent >= timeout_ms) {
      if (!lookup->Cancel()) lingering->Keep(std::move(lookup));
      return APR_TIMEUP;
    }
    lookup->Wait(timeout_ms < 0 ? -1 : timeout_ms - spent);
  }
  const int error = lookup->Error();
  if (error != 0) return FromLookupError(error);
  for (const struct addrinfo* info = lookup->Result(); info != nullptr;
       info = info->ai_next) {
    if (info->ai_family != AF_INET || info->ai_addr == nullptr) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) == nullptr) {
      continue;
    }
    *address = text;
    return kSuccess;
  }
  return APR_EGENERAL;
}

LingeringLookups::LingeringLookups() = default;

LingeringLookups::~LingeringLookups() {
  // The system writes into a request until it is done with it, which may be
  // long after the library is unloaded: such a request is left allocated
  // rather than waited for.
  Reap();
  for (auto& lookup : lookups_) lookup.release();
}

void LingeringLookups::Keep(std::unique_ptr<Lookup> lookup) {
  std::lock_guard<std::mutex> lock(mutex_);
  lookups_.push_back(std::move(lookup));
}

void LingeringLookups::Reap() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < lookups_.size();) {
    if (lookups_[i]->Error() == EAI_INPROGRESS) {
      ++i;
    } else {
      lookups_.erase(lookups_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

bool LookupHasDeadline() { return true; }

}  // namespace SysUtils
