/*
 * Holds each case to the path given as its parameter, then returns to the best one.
 */
#include "tests/support/simd_path_test.h"

namespace testing_support {

void SimdPathTest::SetUp() {
  // A different path coming back means the request was not met.
  if (UseSimdPath(GetParam()) != GetParam()) GTEST_SKIP() << "the processor lacks this path";
}

void SimdPathTest::TearDown() { UseSimdPath(BestSimdPath()); }

std::string SimdPathName(const ::testing::TestParamInfo<SimdPath>& info) {
  switch (info.param) {
    case SimdPath::kScalar: return "Scalar";
    case SimdPath::kSsse3: return "Ssse3";
    case SimdPath::kAvx2: return "Avx2";
    case SimdPath::kAvx512Vbmi: return "Avx512Vbmi";
  }
  return "Unknown";
}

}  // namespace testing_support
