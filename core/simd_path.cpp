// The vector path of the Base64 kernels, from the processor's own report.
#include "core/simd_path.h"

#if defined(__x86_64__) || defined(__i386__)
// The C library's header names C's _Bool, which clang's C++ does not know
// (GCC takes it as an extension).
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace {

// The C library's dynamic loader has asked the processor already, before
// the program starts: its answer is read, and no probe of the program's own
// runs. Under a hypervisor each CPUID instruction is a trip out of the
// machine, and a probe took a tenth of the start of a run on a small file.
// "Active" also means the system saves the vector registers.
SimdPath Detect() {
#if defined(__x86_64__) || defined(__i386__)
  if (CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
      CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2))
    return SimdPath::kAvx512Vbmi;
  if (CPU_FEATURE_ACTIVE(AVX2)) return SimdPath::kAvx2;
  if (CPU_FEATURE_ACTIVE(SSSE3)) return SimdPath::kSsse3;
#endif
  return SimdPath::kScalar;
}

SimdPath BestPath() {
  static const SimdPath best = Detect();
  return best;
}

SimdPath& Current() {
  static SimdPath path = BestPath();
  return path;
}

}  // namespace

SimdPath CurrentSimdPath() { return Current(); }

SimdPath BestSimdPath() { return BestPath(); }

SimdPath UseSimdPath(SimdPath path) {
  Current() = static_cast<int>(path) <= static_cast<int>(BestSimdPath()) ? path : BestSimdPath();
  return Current();
}
