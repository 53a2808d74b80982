// The whole-group kernel against a plain encoder of groups and lines, at
// every input length up to 300, every offset of the input within a 64-byte
// window, every column a line can be at, and outputs too short for the input,
// on each vector path and the scalar one.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "encoder/base64_kernel.h"
#include "tests/support/simd_path_test.h"
#include "tests/support/test_support.h"

namespace {

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Plain {
  std::string out;
  std::size_t consumed = 0;
  std::uint32_t bits;
  unsigned column;
};

// One group at a time while 2 more bytes follow it and the output has room
// for it and a line end behind it.
Plain PlainGroups(const std::vector<unsigned char>& in, std::size_t room, unsigned column, std::uint32_t bits,
                  bool crLf) {
  Plain p{"", 0, bits, column};
  const std::string lineEnd = crLf ? "\r\n" : "\n";
  while (p.consumed + 5 <= in.size()) {
    std::string chars;
    std::uint32_t n = 0;
    for (int i = 0; i < 3; ++i) n = n << 8 | in[p.consumed + i];
    for (int shift = 18; shift >= 0; shift -= 6) chars += kAlphabet[(n >> shift) & 63];
    bool endsLine = p.column + 4 == 72;
    if (endsLine) chars += lineEnd;
    if (p.out.size() + 4 + lineEnd.size() > room) break;
    p.out += chars;
    for (int i = 0; i < 3; ++i) p.bits = p.bits << 8 | in[p.consumed + i];
    p.consumed += 3;
    p.column = endsLine ? 0 : p.column + 4;
  }
  return p;
}

// A span of exactly `length` bytes at `offset` from a 64-byte boundary, so
// that the sanitizer build sees any read outside it.
struct Span {
  Span(std::size_t offset, std::size_t length)
      : base(static_cast<unsigned char*>(::operator new(offset + length, std::align_val_t{64}))), data(base + offset) {}
  ~Span() { ::operator delete(base, std::align_val_t{64}); }
  unsigned char* base;
  unsigned char* data;
};

// A copy of `bytes` that ends where an unmapped page begins, so that a read
// past it faults in any build: the sanitizer does not see the masked loads
// and stores of AVX-512.
struct GuardedCopy {
  explicit GuardedCopy(const std::vector<unsigned char>& bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    size = (bytes.size() + page - 1) / page * page + page;
    base = static_cast<unsigned char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(base + size - page, page, PROT_NONE);
    data = base + size - page - bytes.size();
    std::copy(bytes.begin(), bytes.end(), data);
  }
  ~GuardedCopy() { ::munmap(base, size); }
  unsigned char* base;
  unsigned char* data;
  std::size_t size;
};

// Bytes behind an output's room that no call may write.
constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kUntouched = 0xEE;

void Check(const std::vector<unsigned char>& in, std::size_t offset, std::size_t room, unsigned column, bool crLf,
           std::size_t most = SIZE_MAX) {
  Span input(offset, in.size());
  std::copy(in.begin(), in.end(), input.data);
  Span output(offset % 8, room + kGuardBytes);
  std::fill(output.data, output.data + room + kGuardBytes, kUntouched);
  const std::uint32_t startBits = 0x5A5A5A5Au;
  EncodeKernelState state{startBits, column};
  EncodeKernelResult r = EncodeBase64Groups(state, input.data, in.size(), most, output.data, room, crLf);
  for (std::size_t i = r.produced; i < room + kGuardBytes; ++i)
    ASSERT_EQ(output.data[i], kUntouched) << "written " << i - r.produced << " bytes past the output";
  // Groups behind the limit may not be taken, but their bytes may be looked at.
  const std::size_t seen = std::min(std::min(most, in.size()) / 3 * 3 + 2, in.size());
  std::vector<unsigned char> allowed(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(seen));
  Plain p = PlainGroups(allowed, room, column, startBits, crLf);
  ASSERT_EQ(r.consumed, p.consumed);
  ASSERT_EQ(std::string(reinterpret_cast<char*>(output.data), r.produced), p.out);
  ASSERT_EQ(state.column, p.column);
  ASSERT_EQ(state.bits, p.bits);
  GuardedCopy guarded(in);
  EncodeKernelState again{startBits, column};
  EncodeKernelResult g = EncodeBase64Groups(again, guarded.data, in.size(), most, output.data, room, crLf);
  ASSERT_EQ(std::string(reinterpret_cast<char*>(output.data), g.produced), p.out);
}

using EncodeKernelTest = testing_support::SimdPathTest;

TEST_P(EncodeKernelTest, MatchesPlainGroupsAtEveryLengthAndOffset) {
  std::mt19937 gen(3);
  for (std::size_t length = 0; length <= 300; ++length) {
    std::vector<unsigned char> in(length);
    for (auto& b : in) b = static_cast<unsigned char>(gen());
    for (std::size_t offset = 0; offset < 64; ++offset) {
      SCOPED_TRACE(testing::Message() << length << " bytes at offset " << offset);
      const unsigned column = static_cast<unsigned>(offset % 18) * 4;
      Check(in, offset, length / 3 * 4 + length / 54 * 2 + 4, column, offset % 5 != 0);
    }
  }
}

// A limit on the bytes taken anywhere inside a group, with the rest of the
// span behind it.
TEST_P(EncodeKernelTest, TakesNoMoreThanItIsAllowed) {
  std::mt19937 gen(5);
  std::vector<unsigned char> in(300);
  for (auto& b : in) b = static_cast<unsigned char>(gen());
  for (std::size_t most = 0; most <= 300; ++most) {
    SCOPED_TRACE(most);
    Check(in, most % 64, 500, static_cast<unsigned>(most % 18) * 4, true, most);
  }
}

// Outputs that end anywhere inside a group or a line end.
TEST_P(EncodeKernelTest, StopsAtTheLastGroupTheOutputTakesWhole) {
  std::mt19937 gen(4);
  std::vector<unsigned char> in(200);
  for (auto& b : in) b = static_cast<unsigned char>(gen());
  for (unsigned column = 0; column < 72; column += 4)
    for (std::size_t room = 0; room <= 160; ++room) {
      SCOPED_TRACE(testing::Message() << "column " << column << ", room " << room);
      Check(in, room % 64, room, column, true);
      Check(in, room % 64, room, column, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EncodeKernelTest, ONDRIX_EACH_SIMD_PATH_WITH_AVX512);

}  // namespace
