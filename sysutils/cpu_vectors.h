// Which vector instructions the CPU running this process offers, asked once,
// and the choice among the forms of one scan that it leads to. The scans are
// compiled for each instruction set with target attributes, so a build for a
// CPU without SSE2 (the 32-bit DLL) still runs the wide forms where it can.
// Any thread.
#ifndef SYSUTILS_CPU_VECTORS_H_
#define SYSUTILS_CPU_VECTORS_H_

#if (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || defined(__i386__))
#define MDS_HAVE_X86_TARGETS 1
#define MDS_TARGET_SSE2 __attribute__((target("sse2")))
#define MDS_TARGET_AVX2 __attribute__((target("avx2,bmi,popcnt")))
#endif

enum class VectorSet { kSse2, kAvx2 };

// True when this CPU reports `set` (AVX2 with the BMI and POPCNT its scans
// use); asked on first use.
bool CpuReports(VectorSet set);

// True when this CPU runs `set`; a build that assumes SSE2 runs only where it
// is, so there the per-message readers skip the question.
inline bool CpuRuns(VectorSet set) {
#if defined(__SSE2__)
  if (set == VectorSet::kSse2) return true;
#endif
  return CpuReports(set);
}

// One scan in each form this build holds; a null form is not compiled in.
template <typename Scan>
struct ScanForms {
  Scan plain;
  Scan sse2;
  Scan avx2;
};

// The form for `set` when it is compiled in and this CPU runs it, else null.
template <typename Scan>
Scan FormFor(const ScanForms<Scan>& forms, VectorSet set) {
  const Scan form = set == VectorSet::kAvx2 ? forms.avx2 : forms.sse2;
  return form != nullptr && CpuRuns(set) ? form : nullptr;
}

// The widest form this CPU runs.
template <typename Scan>
Scan BestForm(const ScanForms<Scan>& forms) {
  if (Scan avx2 = FormFor(forms, VectorSet::kAvx2)) return avx2;
  if (Scan sse2 = FormFor(forms, VectorSet::kSse2)) return sse2;
  return forms.plain;
}

#endif  // SYSUTILS_CPU_VECTORS_H_
