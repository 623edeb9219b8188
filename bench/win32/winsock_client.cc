/*
 * Receives a loopback TCP stream on one thread, which commits what it reads to a buffer together
 * with the log, while a second thread sleeps until the stop. Once that second thread runs, it
 * alone closes the socket. Stop sets the event, the stopping thread then sets stop_ and closes the
 * socket, and the reader leaves its loop.
 */
#include "bench/win32/winsock_client.h"

#include <ws2tcpip.h>

#include "mds/plugin_model.h"

bool BenchWinsockReady() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

WinsockClient::WinsockClient(uint16_t port, int32_t pause_ms, DeliveryLog* log)
    : port_(port), pause_ms_(pause_ms), log_(log), buffer_(kBufferSize) {}

WinsockClient::~WinsockClient() {
  Stop();
  if (stop_event_ != nullptr) CloseHandle(stop_event_);
}

bool WinsockClient::Start() {
  if (reader_ != nullptr || !BenchWinsockReady()) return false;
  stop_event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stop_event_ == nullptr) return false;
  socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return false;
  const DWORD timeout = kReceiveTimeoutMs;
  setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO,
             reinterpret_cast<const char*>(&timeout), sizeof(timeout));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address),
                sizeof(address)) != 0) {
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    return false;
  }
  // Started before the reader so that Stop, which does nothing without a stopper, can undo a
  // failed reader start.
  stopper_ = StartThread(&WinsockClient::StopEntry);
  if (stopper_ == nullptr) {
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    return false;
  }
  reader_ = StartThread(&WinsockClient::ReadEntry);
  if (reader_ == nullptr) {
    Stop();
    return false;
  }
  return true;
}

HANDLE WinsockClient::StartThread(LPTHREAD_START_ROUTINE entry) {
  // Without the flag the size would be the initial commit, and the reserve would come from the
  // program's default.
  return CreateThread(nullptr, kStackReserve, entry, this,
                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

void WinsockClient::Stop() {
  if (stopper_ == nullptr) return;
  SetEvent(stop_event_);
  WaitForSingleObject(stopper_, INFINITE);
  CloseHandle(stopper_);
  stopper_ = nullptr;
  if (reader_ != nullptr) {
    WaitForSingleObject(reader_, INFINITE);
    CloseHandle(reader_);
    reader_ = nullptr;
  }
}

DWORD WINAPI WinsockClient::ReadEntry(void* self) {
  static_cast<WinsockClient*>(self)->ReadLoop();
  return 0;
}

DWORD WINAPI WinsockClient::StopEntry(void* self) {
  static_cast<WinsockClient*>(self)->WaitAndClose();
  return 0;
}

void WinsockClient::WaitAndClose() {
  WaitForSingleObject(stop_event_, INFINITE);
  // Set before the socket closes, so a reader whose recv then fails finds it true and records no
  // loss.
  stop_.store(true);
  // A read waiting in recv ends as soon as its socket is closed.
  shutdown(socket_, SD_BOTH);
  closesocket(socket_);
}

void WinsockClient::ReadLoop() {
  while (!stop_.load()) {
    const int received = recv(socket_, buffer_.Space(),
                              static_cast<int>(buffer_.SpaceSize()), 0);
    if (received > 0) {
      buffer_.Commit(static_cast<size_t>(received), log_);
    } else if (received == 0 || WSAGetLastError() != WSAETIMEDOUT) {
      if (!stop_.load()) log_->RecordNotify(kNotifyConnectionLost);
      // The reader parks here after the peer closes or recv fails, so a loss is recorded once and
      // the thread ends only on the stop.
      WaitForSingleObject(stop_event_, INFINITE);
      return;
    }
    // Waiting on the event instead of sleeping lets a stop cut the pause short; a receive time-out
    // comes through here too.
    if (pause_ms_ > 0) WaitForSingleObject(stop_event_, pause_ms_);
  }
}
