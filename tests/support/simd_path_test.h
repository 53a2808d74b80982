// Ground for the Base64 kernels' tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/simd_path.h"

namespace testing_support {

// The kernels' tests run once on each path (core/simd_path.h), named by it;
// a path this processor lacks is skipped. Only the kernels with a loop of
// their own on kAvx512Vbmi (the encoder's lines, quoted-printable) take it.
class SimdPathTest : public ::testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override;
  void TearDown() override;
};
std::string SimdPathName(const ::testing::TestParamInfo<SimdPath>& info);
#define ONDRIX_EACH_SIMD_PATH \
  ::testing::Values(SimdPath::kScalar, SimdPath::kSsse3, SimdPath::kAvx2), ::testing_support::SimdPathName
#define ONDRIX_EACH_SIMD_PATH_WITH_AVX512                                                                    \
  ::testing::Values(SimdPath::kScalar, SimdPath::kSsse3, SimdPath::kAvx2, SimdPath::kAvx512Vbmi), \
      ::testing_support::SimdPathName

}  // namespace testing_support
