// Lines of Base64 with byte shuffles: each group's three bytes spread over a
// 32-bit lane, its four 6-bit values moved to a byte each by two multiplies,
// and each value turned into its character by adding its range's offset.
#include "encoder/base64_lines.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

namespace {

constexpr std::size_t kLineBytes = 54;
constexpr std::size_t kLineChars = 72;

// Each group's bytes s0 s1 s2 as the lane s1 s0 s2 s1: as 16-bit words,
// s0:s1 holds the first two values and the top of the third, s1:s2 the
// third and the fourth. From the lane's start, or from 4 bytes on, where a
// load ends at the last byte it needs.
#define ONDRIX_SPREAD(o) o + 1, o, o + 2, o + 1, o + 4, o + 3, o + 5, o + 4, o + 7, o + 6, o + 8, o + 7, o + 10, o + 9, o + 11, o + 10
// The offset of each range by its reduced value: 0 for 26-51 ('a' - 26),
// 1-10 for 52-61 ('0' - 52), 11 for 62 ('+'), 12 for 63 ('/'), 13 for 0-25
// ('A').
#define ONDRIX_RANGES 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 65, 0, 0

// The first value (bits 10-15 of the low word) and the third (bits 6-11 of
// the high word) shifted down by a high multiply; the second (bits 4-9) and
// the fourth (bits 0-5) shifted up to the next byte by a low multiply.
[[gnu::target("avx2")]] inline __m256i CharsAvx2(__m256i lanes) {
  __m256i firstThird = _mm256_mulhi_epu16(_mm256_and_si256(lanes, _mm256_set1_epi32(0x0FC0FC00)),
                                          _mm256_set1_epi32(0x04000040));
  __m256i secondFourth = _mm256_mullo_epi16(_mm256_and_si256(lanes, _mm256_set1_epi32(0x003F03F0)),
                                            _mm256_set1_epi32(0x01000010));
  __m256i values = _mm256_or_si256(firstThird, secondFourth);
  __m256i reduced = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  reduced = _mm256_or_si256(reduced, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values),
                                                       _mm256_set1_epi8(13)));
  const __m256i ranges = _mm256_setr_epi8(ONDRIX_RANGES, ONDRIX_RANGES);
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(ranges, reduced));
}

// 24 bytes from `in` to 32 characters at `out`; the upper lane's load
// starts 8 bytes on and takes its bytes from 4 bytes into it, so that no
// load goes past the 24 bytes.
[[gnu::target("avx2")]] inline void BlockAvx2(const unsigned char* in, unsigned char* out) {
  __m256i loaded = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)), 1);
  const __m256i spread = _mm256_setr_epi8(ONDRIX_SPREAD(0), ONDRIX_SPREAD(4));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), CharsAvx2(_mm256_shuffle_epi8(loaded, spread)));
}

// A line as three blocks: bytes 0-23, 24-47 and 30-53, the last one's
// characters 40-63 written twice.
[[gnu::target("avx2")]] void LinesAvx2(const unsigned char* in, std::size_t lines, unsigned char* out, bool crLf) {
  for (std::size_t l = 0; l < lines; ++l) {
    BlockAvx2(in, out);
    BlockAvx2(in + 24, out + 32);
    BlockAvx2(in + 30, out + 40);
    in += kLineBytes;
    out += kLineChars;
    if (crLf) *out++ = '\r';
    *out++ = '\n';
  }
}

// AVX-512 VBMI: one byte permute spreads 48 bytes over 16 lanes as above,
// one multishift takes each 6-bit value to a byte of its own (the lane
// s1 s0 s2 s1 holds the values at bits 10, 4, 22 and 16; the second lane of
// each 64-bit word at 32 more), and one more permute looks the values up
// in the alphabet, which takes only a value's low six bits.
#define ONDRIX_VBMI_SPREAD(g) 3 * (g) + 1, 3 * (g), 3 * (g) + 2, 3 * (g) + 1
constexpr std::uint64_t kValueShifts = 0x3036242a1016040aULL;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kVbmiSpread[64] = {
    ONDRIX_VBMI_SPREAD(0),  ONDRIX_VBMI_SPREAD(1),  ONDRIX_VBMI_SPREAD(2),  ONDRIX_VBMI_SPREAD(3),
    ONDRIX_VBMI_SPREAD(4),  ONDRIX_VBMI_SPREAD(5),  ONDRIX_VBMI_SPREAD(6),  ONDRIX_VBMI_SPREAD(7),
    ONDRIX_VBMI_SPREAD(8),  ONDRIX_VBMI_SPREAD(9),  ONDRIX_VBMI_SPREAD(10), ONDRIX_VBMI_SPREAD(11),
    ONDRIX_VBMI_SPREAD(12), ONDRIX_VBMI_SPREAD(13), ONDRIX_VBMI_SPREAD(14), ONDRIX_VBMI_SPREAD(15)};

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline __m512i CharsVbmi(__m512i bytes, __m512i spread,
                                                                         __m512i alphabet) {
  // The zero-masked forms: the plain ones start from an undefined register,
  // which GCC 12 takes for an uninitialised read.
  constexpr __mmask64 kAll = ~__mmask64{0};
  __m512i lanes = _mm512_maskz_permutexvar_epi8(kAll, spread, bytes);
  __m512i values =
      _mm512_maskz_multishift_epi64_epi8(kAll, _mm512_set1_epi64(static_cast<long long>(kValueShifts)), lanes);
  return _mm512_maskz_permutexvar_epi8(kAll, values, alphabet);
}

// A line as bytes 0-47 (64 characters) and 48-53 (8 more), each loaded
// under a mask that reads none of the bytes past the line.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void LinesVbmi(const unsigned char* in, std::size_t lines,
                                                              unsigned char* out, bool crLf) {
  const __m512i spread = _mm512_loadu_si512(kVbmiSpread);
  const __m512i alphabet = _mm512_loadu_si512(kAlphabet);
  constexpr __mmask64 kFirst48 = (std::uint64_t{1} << 48) - 1;
  constexpr __mmask64 kLast6 = (std::uint64_t{1} << 6) - 1;
  for (std::size_t l = 0; l < lines; ++l) {
    _mm512_storeu_si512(out, CharsVbmi(_mm512_maskz_loadu_epi8(kFirst48, in), spread, alphabet));
    __m512i tail = CharsVbmi(_mm512_maskz_loadu_epi8(kLast6, in + 48), spread, alphabet);
    _mm512_mask_storeu_epi8(out + 64, 0xFF, tail);
    in += kLineBytes;
    out += kLineChars;
    if (crLf) *out++ = '\r';
    *out++ = '\n';
  }
}

[[gnu::target("ssse3")]] inline __m128i CharsSsse3(__m128i lanes) {
  __m128i firstThird =
      _mm_mulhi_epu16(_mm_and_si128(lanes, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
  __m128i secondFourth =
      _mm_mullo_epi16(_mm_and_si128(lanes, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
  __m128i values = _mm_or_si128(firstThird, secondFourth);
  __m128i reduced = _mm_subs_epu8(values, _mm_set1_epi8(51));
  reduced = _mm_or_si128(reduced, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
  return _mm_add_epi8(values, _mm_shuffle_epi8(_mm_setr_epi8(ONDRIX_RANGES), reduced));
}

// 12 bytes to 16 characters, from a 16-byte load at `load` whose bytes
// start `skip` (0 or 4) bytes into it.
[[gnu::target("ssse3")]] inline void BlockSsse3(const unsigned char* load, __m128i spread, unsigned char* out) {
  __m128i lanes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(load)), spread);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), CharsSsse3(lanes));
}

// A line as five blocks: bytes 0-11, 12-23, 24-35, 36-47 and 42-53, the last
// one loaded from byte 38 and its characters 56-63 written twice.
[[gnu::target("ssse3")]] void LinesSsse3(const unsigned char* in, std::size_t lines, unsigned char* out, bool crLf) {
  const __m128i fromStart = _mm_setr_epi8(ONDRIX_SPREAD(0));
  const __m128i fromFour = _mm_setr_epi8(ONDRIX_SPREAD(4));
  for (std::size_t l = 0; l < lines; ++l) {
    for (int b = 0; b < 4; ++b) BlockSsse3(in + 12 * b, fromStart, out + 16 * b);
    BlockSsse3(in + 38, fromFour, out + 56);
    in += kLineBytes;
    out += kLineChars;
    if (crLf) *out++ = '\r';
    *out++ = '\n';
  }
}

}  // namespace

std::size_t EncodeWholeLines(SimdPath path, const unsigned char* in, std::size_t lines, unsigned char* out, bool crLf) {
  if (path == SimdPath::kAvx512Vbmi) LinesVbmi(in, lines, out, crLf);
  else if (path == SimdPath::kAvx2) LinesAvx2(in, lines, out, crLf);
  else if (path == SimdPath::kSsse3) LinesSsse3(in, lines, out, crLf);
  else return 0;
  return lines;
}

#else

std::size_t EncodeWholeLines(SimdPath, const unsigned char*, std::size_t, unsigned char*, bool) { return 0; }

#endif
