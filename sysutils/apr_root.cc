#include "sysutils/apr_root.h"

#include <apr_general.h>
#include <apr_pools.h>

#include <cstdio>

#include "sysutils/diagnostic.h"
#include "sysutils/name_lookup.h"

namespace SysUtils {
namespace {

// The process-wide pointer from the first Instance() to the exit handler.
AprRoot* g_root = nullptr;
constexpr apr_size_t kRootMaxFree = 32;
const char kFiniDone[] = "APR Application Instance fini done ...\n";

void WriteLine(const char* line) { WriteDiagnostic(stdout, "%s", line); }

// The exit-time handler: a static object's destructor is registered for the
// module that holds the kit, so it runs at dlclose of that module (or at
// process exit), also where a sanitizer takes over plain atexit handlers.
// A process that ends while kit threads still run (a host that exits with
// models started) leaves the runtime and the root to the system: those
// threads may run on through the host's own exit work, and none is joined
// here, as a join could wait on a lock of the host's, or (on Windows) on a
// thread the system has already ended. The line is written either way.
class RootReaper {
 public:
  ~RootReaper() {
    AprRoot* root = g_root;
    if (root != nullptr && root->ThreadsInUse() > 0) {
      WriteLine(kFiniDone);
      return;
    }
    g_root = nullptr;
    delete root;
  }
};

}  // namespace

AprRoot* AprRoot::Instance() {
  // A function's static, not std::call_once: with mingw's emulated
  // thread-locals call_once makes a thread key and its lock, which no unload
  // of the library gives back.
  static const bool made = [] {
    g_root = new AprRoot();
    static RootReaper reaper;
    return true;
  }();
  (void)made;
  return g_root;
}

AprRoot::AprRoot()
    : pool_(nullptr),
      threads_(0),
      lookups_(std::make_unique<NameLookupService>(&SystemLookUpIPv4,
                                                   HostsFilePath())) {
  WriteLine("APR Application Instance initiating ...\n");
  // Without a working APR no root pool is made, so no object gets a pool.
  if (apr_initialize() == APR_SUCCESS &&
      apr_pool_create_ex(&pool_, nullptr, nullptr, nullptr) != APR_SUCCESS) {
    pool_ = nullptr;
  }
  if (pool_ != nullptr) {
    apr_allocator_t* allocator = apr_pool_allocator_get(pool_);
    if (allocator != nullptr) {
      apr_allocator_max_free_set(allocator, kRootMaxFree);
    }
  }
  WriteLine("APR Application Instance init done ...\n");
}

AprRoot::~AprRoot() {
  // Nothing of the kit may run on once the runtime ends. Where helpers hold
  // the module, it ends only after each has let go (or with the process),
  // when none can be joined any more: the service is left to the system.
  if (ModuleHold::Used()) {
    lookups_.release();
  } else {
    lookups_.reset();
  }
  // A root without a pool never got a usable APR; leave it alone.
  if (pool_ != nullptr) {
    apr_pool_clear(pool_);
    apr_terminate();
    pool_ = nullptr;
  }
  WriteLine(kFiniDone);
}

}  // namespace SysUtils
