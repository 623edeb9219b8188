// Loader for the runtime-root tests, standing in for the host:
//   apr_root_helper MODULE exit|unload ROUNDS THREADS
// loads MODULE, has it make kit objects ROUNDS times on THREADS threads, and
// then either unloads it or leaves it to process exit, printing markers
// between the steps so the order of the runtime messages can be checked.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Mark(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s MODULE exit|unload ROUNDS THREADS\n",
                 argv[0]);
    return 2;
  }
  const bool unload = std::strcmp(argv[2], "unload") == 0;
  const int rounds = std::atoi(argv[3]);
  const int32_t threads = std::atoi(argv[4]);
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 3;
  }
  using MakeFn = void (*)(int32_t);
  MakeFn make = reinterpret_cast<MakeFn>(dlsym(module, "MakeKitObjects"));
  if (make == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 4;
  }
  Mark("loaded\n");
  for (int i = 0; i < rounds; ++i) {
    make(threads);
    Mark("objects destroyed\n");
  }
  if (unload) {
    if (dlclose(module) != 0) return 5;
    Mark("unloaded\n");
  }
  return 0;
}
