// The vector path of the Base64 kernels, from the processor's own report.
#include "core/simd_path.h"

namespace {

SimdPath Detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return SimdPath::kAvx2;
  if (__builtin_cpu_supports("ssse3")) return SimdPath::kSsse3;
#endif
  return SimdPath::kScalar;
}

SimdPath& Current() {
  static SimdPath path = Detect();
  return path;
}

}  // namespace

SimdPath CurrentSimdPath() { return Current(); }

SimdPath BestSimdPath() {
  static const SimdPath best = Detect();
  return best;
}

SimdPath UseSimdPath(SimdPath path) {
  Current() = static_cast<int>(path) <= static_cast<int>(BestSimdPath()) ? path : BestSimdPath();
  return Current();
}
