// Every interval and size the plug-in keeps, each written once: the product
// reads them from here, and so do the host stand-in, the benchmarks and the
// tests, so that a change of one moves every user. Constants only; this
// folder stands below every other and includes nothing of ours.
#ifndef TUNABLES_TUNABLES_H_
#define TUNABLES_TUNABLES_H_

#include <cstddef>
#include <cstdint>

namespace Tunables {

// The model's worker.
// An automatic restart comes more than this long after the start that failed
// or the connection that ended.
inline constexpr uint64_t kRestartDelayMs = 10000;
// Requests are handled at least this far apart.
inline constexpr uint64_t kWorkerCycleMs = 100;
// How long after the restart falls due the sleeping worker wakes for it.
inline constexpr uint64_t kRestartMarginMs = 100;

// The receiver.
// Its buffer: the kept tail of a read plus the next read; the largest message.
inline constexpr size_t kReceiveBufferSize = 262144;
// How much of it a quiet connection's reads may use.
inline constexpr size_t kSmallReadWindow = 16384;
// After this long without a large read the window shrinks again.
inline constexpr int64_t kWindowQuietMs = 1000;
// Each read, and each connection attempt with its name lookup.
inline constexpr int64_t kSocketTimeoutMs = 2000;
// Between a read that returned at once and the next one.
inline constexpr uint32_t kPassPauseMs = 10;
// Reads failing for more whole seconds than this mean the line is lost.
inline constexpr int64_t kLossSeconds = 10;

// The kit.
// TCP keep-alive probes: a peer that vanished without closing is noticed
// after about idle + count * interval = 25 s of silence.
inline constexpr int32_t kKeepAliveIdleSeconds = 10;
inline constexpr int32_t kKeepAliveIntervalSeconds = 5;
inline constexpr int32_t kKeepAliveProbeCount = 3;
// The stack every thread of the plug-in reserves: a 32-bit host's address
// space holds a thousand models (two threads each), host callbacks included.
inline constexpr size_t kThreadStackSize = 0x20000;
// Names looked up on helper threads at once.
inline constexpr size_t kMostLookups = 8;
// How often a thread waiting on a worker checks that it is still alive.
inline constexpr int64_t kAliveCheckMs = 50;

// The integrator's trace.
// The environment variable that switches it on; the host stand-in sets it too.
inline constexpr char kTraceVariable[] = "VEDURIMDS_TRACE";
// Of each kind of per-message line, this many per interval are written.
inline constexpr int64_t kTraceFirstPerInterval = 5;
inline constexpr uint64_t kTraceIntervalMs = 10000;
// The running counts are written at most this often while they change.
inline constexpr uint64_t kTraceCountsEveryMs = 1000;

}  // namespace Tunables

#endif  // TUNABLES_TUNABLES_H_
