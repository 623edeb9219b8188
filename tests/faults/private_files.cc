/*
 * Gives a test child private versions of system files through bind mounts, and answers its name
 * queries from a thread that owns a UDP socket. EnterPrivateMounts has to succeed before
 * ReplaceSystemFile, or the bind mount would land in the mount namespace shared with the parent.
 * Start binds the port before the thread exists, so a query sent once it returns waits in the
 * socket until Run polls. On failure, *unmet holds the verdict for the caller to return.
 */
#include "tests/faults/private_files.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/scoped_fd.h"

namespace faults {
namespace {

constexpr size_t kHeaderBytes = 12;
constexpr uint16_t kTypeA = 1;

std::string ErrnoText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

void PutShort(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value >> 8));
  out->push_back(static_cast<char>(value & 0xff));
}

// The reply to one query: the question echoed, one A record (by a pointer
// to the question's name) for an A query, none for the rest; empty for a
// message that is no query.
std::string Reply(const std::string& query, const in_addr& answer) {
  if (query.size() < kHeaderBytes) return std::string();
  size_t at = kHeaderBytes;
  // Each label is a length byte and that many characters, and a zero byte ends the name. For
  // lpr.123 the position goes 12, 16, 20 and stops there on the zero.
  while (at < query.size() && query[at] != 0) {
    at += 1 + static_cast<unsigned char>(query[at]);
  }
  // Five bytes must remain: the zero, two of type, two of class. A name without its end, or a
  // length that jumps past the message, fails here too.
  if (at + 5 > query.size()) return std::string();
  const size_t question_end = at + 5;
  const uint16_t type =
      static_cast<uint16_t>(static_cast<unsigned char>(query[at + 1]) << 8 |
                            static_cast<unsigned char>(query[at + 2]));
  const bool answered = type == kTypeA;
  std::string reply = query.substr(0, 2);  // the query's id
  PutShort(&reply, 0x8180);                // a response, recursion available
  // One question, then the answer count, then no authority or additional records. A query of
  // another type thus gets a successful reply without records, not an error.
  PutShort(&reply, 1);
  PutShort(&reply, answered ? 1 : 0);
  PutShort(&reply, 0);
  PutShort(&reply, 0);
  reply += query.substr(kHeaderBytes, question_end - kHeaderBytes);
  if (answered) {
    // A name pointer has its top two bits set and an offset below them: 0xc00c means the name at
    // byte 12, right after the header.
    PutShort(&reply, 0xc000 | kHeaderBytes);
    PutShort(&reply, kTypeA);
    PutShort(&reply, 1);  // class IN
    PutShort(&reply, 0);
    PutShort(&reply, 60);  // time to live
    PutShort(&reply, 4);
    reply.append(reinterpret_cast<const char*>(&answer), 4);
  }
  return reply;
}

}  // namespace

bool EnterPrivateMounts(Verdict* unmet) {
  if (unshare(CLONE_NEWNS) != 0) {
    *unmet = Verdict::Skipped(ErrnoText("no mount namespace", errno));
    return false;
  }
  // A new mount namespace keeps the sharing of the mounts it copies, so without this a later bind
  // mount could spread back to the parent's.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *unmet = Verdict::Skipped(
        ErrnoText("mounts not made private (a plain chroot's / is no "
                  "mount point)",
                  errno));
    return false;
  }
  return true;
}

bool ReplaceSystemFile(const char* path, const std::string& text,
                       Verdict* unmet) {
  char copy[] = "/tmp/private-file-XXXXXX";
  const int fd = mkstemp(copy);
  if (fd < 0) {
    *unmet = Verdict::Failed("no temporary file");
    return false;
  }
  const ssize_t written = write(fd, text.data(), text.size());
  close(fd);
  if (written != static_cast<ssize_t>(text.size())) {
    unlink(copy);
    *unmet = Verdict::Failed(std::string(path) + ": not written");
    return false;
  }
  const bool bound = mount(copy, path, nullptr, MS_BIND, nullptr) == 0;
  const int bind_error = errno;
  // The mount keeps the file itself alive, so its name can go at once. The bind's errno is saved
  // first because unlink may change it.
  unlink(copy);
  if (!bound) {
    *unmet = Verdict::Skipped(
        ErrnoText(std::string(path) + " not replaced", bind_error));
    return false;
  }
  return true;
}

class ResolverStandIn::Impl {
 public:
  Impl(ScopedFd socket, in_addr answer)
      : socket_(std::move(socket)),
        answer_(answer),
        thread_([this] { Run(); }) {}
  // Run sees the flag after about one 50 ms poll. The join comes before the members are destroyed,
  // so the socket stays open while the thread uses it.
  ~Impl() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    char buffer[512];
    while (!stop_) {
      pollfd wanted = {socket_.get(), POLLIN, 0};
      if (poll(&wanted, 1, 50) <= 0) continue;
      sockaddr_in from = {};
      socklen_t from_length = sizeof(from);
      const ssize_t got =
          recvfrom(socket_.get(), buffer, sizeof(buffer), 0,
                   reinterpret_cast<sockaddr*>(&from), &from_length);
      if (got <= 0) continue;
      const std::string reply =
          Reply(std::string(buffer, static_cast<size_t>(got)), answer_);
      if (reply.empty()) continue;
      sendto(socket_.get(), reply.data(), reply.size(), 0,
             reinterpret_cast<sockaddr*>(&from), from_length);
    }
  }

  ScopedFd socket_;
  const in_addr answer_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: it uses the rest
};

std::unique_ptr<ResolverStandIn> ResolverStandIn::Start(const char* address,
                                                        Verdict* unmet) {
  in_addr answer = {};
  if (inet_pton(AF_INET, address, &answer) != 1) {
    *unmet = Verdict::Failed(std::string("no address: ") + address);
    return nullptr;
  }
  ScopedFd socket(::socket(AF_INET, SOCK_DGRAM, 0));
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(53);
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!socket.valid() || bind(socket.get(), reinterpret_cast<sockaddr*>(&local),
                              sizeof(local)) != 0) {
    *unmet = Verdict::Failed(ErrnoText("no resolver on 127.0.0.1:53", errno));
    return nullptr;
  }
  return std::unique_ptr<ResolverStandIn>(
      new ResolverStandIn(std::make_unique<Impl>(std::move(socket), answer)));
}

ResolverStandIn::ResolverStandIn(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
ResolverStandIn::~ResolverStandIn() = default;

}  // namespace faults
