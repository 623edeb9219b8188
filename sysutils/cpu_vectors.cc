#include "sysutils/cpu_vectors.h"

namespace {

#if defined(MDS_HAVE_X86_TARGETS)
struct CpuVectors {
  bool sse2;
  bool avx2;
};

CpuVectors AskCpu() {
  __builtin_cpu_init();
  return {__builtin_cpu_supports("sse2") != 0,
          __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
              __builtin_cpu_supports("popcnt")};
}
#endif

}  // namespace

bool CpuReports(VectorSet set) {
#if defined(MDS_HAVE_X86_TARGETS)
  // The CPU does not change under a running process: asked on first use.
  static const CpuVectors cpu = AskCpu();
  return set == VectorSet::kAvx2 ? cpu.avx2 : cpu.sse2;
#else
  (void)set;
  return false;
#endif
}
