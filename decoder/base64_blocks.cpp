// Blocks of Base64 characters to bytes with byte shuffles: each character's
// class from its two nibbles, its value by adding its class's offset, and
// the 6-bit values packed by two multiply-adds and a shuffle.
#include "decoder/base64_blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// The classes by high nibble (of the low seven bits): bit 0 the controls
// 0x00-0x1F, bit 1 the row 0x2_ of the space and punctuation ("+" and "/"
// only), bit 2 digits 0x3_, bit 3 the rows 0x4_ and 0x6_ ("@" and "`" are
// not letters), bit 4 the rows 0x5_ and 0x7_ (letters up to 'Z' and 'z').
// A character is outside the alphabet when its low nibble's entry holds its
// class's bit.
#define ONDRIX_HIGH_CLASSES 1, 1, 2, 4, 8, 16, 8, 16, 1, 1, 1, 1, 1, 1, 1, 1
// Low nibble 0: not in 0x2_, not '@' or '`'; 1-9: not in 0x2_; 0xA: ':' and
// '*' are not; 0xB: '+' is, ';' '[' '{' are not; 0xC-0xE: none of their
// punctuation; 0xF: '/' is, '?' '_' DEL are not. Bit 0 in every entry.
#define ONDRIX_LOW_OUTSIDE 0x0B, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x07, 0x15, 0x17, 0x17, 0x17, 0x15
// What a character's class adds to it to give its value, by high nibble,
// where '/' is moved to index 1 by subtracting its equality mask: '/' 47 to
// 63, '+' 43 to 62, digits 48 to 52, capitals 65 to 0, small letters 97 to 26.
#define ONDRIX_OFFSETS 0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0
// The three bytes of each 32-bit lane's 24 bits, highest first.
#define ONDRIX_PACK 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

[[gnu::target("avx2")]] std::size_t DecodeAvx2(const unsigned char* in, std::size_t blocks, unsigned char* out) {
  const __m256i high = _mm256_setr_epi8(ONDRIX_HIGH_CLASSES, ONDRIX_HIGH_CLASSES);
  const __m256i low = _mm256_setr_epi8(ONDRIX_LOW_OUTSIDE, ONDRIX_LOW_OUTSIDE);
  const __m256i offsets = _mm256_setr_epi8(ONDRIX_OFFSETS, ONDRIX_OFFSETS);
  const __m256i pack = _mm256_setr_epi8(ONDRIX_PACK, ONDRIX_PACK);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  const __m256i seven = _mm256_set1_epi8(0x7F), nibble = _mm256_set1_epi8(0x0F), slash = _mm256_set1_epi8('/');
  std::size_t b = 0;
  for (; b < blocks; ++b) {
    __m256i v = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * b)), seven);
    __m256i hi = _mm256_and_si256(_mm256_srli_epi32(v, 4), nibble);
    __m256i outside =
        _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)), _mm256_shuffle_epi8(high, hi));
    if (!_mm256_testz_si256(outside, outside)) break;
    __m256i values =
        _mm256_add_epi8(v, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(hi, _mm256_cmpeq_epi8(v, slash))));
    __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, pack), lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24 * b), bytes);
  }
  return b;
}

[[gnu::target("ssse3")]] std::size_t DecodeSsse3(const unsigned char* in, std::size_t blocks, unsigned char* out) {
  const __m128i high = _mm_setr_epi8(ONDRIX_HIGH_CLASSES);
  const __m128i low = _mm_setr_epi8(ONDRIX_LOW_OUTSIDE);
  const __m128i offsets = _mm_setr_epi8(ONDRIX_OFFSETS);
  const __m128i pack = _mm_setr_epi8(ONDRIX_PACK);
  const __m128i seven = _mm_set1_epi8(0x7F), nibble = _mm_set1_epi8(0x0F), slash = _mm_set1_epi8('/');
  std::size_t b = 0;
  for (; b < blocks; ++b) {
    __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * b)), seven);
    __m128i hi = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
    __m128i outside = _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(v, nibble)), _mm_shuffle_epi8(high, hi));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF) break;
    __m128i values = _mm_add_epi8(v, _mm_shuffle_epi8(offsets, _mm_add_epi8(hi, _mm_cmpeq_epi8(v, slash))));
    __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    __m128i words = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * b), _mm_shuffle_epi8(words, pack));
  }
  return b;
}

}  // namespace

std::size_t DecodeAlphabetBlocks(SimdPath path, const unsigned char* in, std::size_t length, unsigned char* out,
                                 std::size_t room) {
  // Each store writes a whole register: 8 (AVX2) or 4 (SSSE3) bytes beyond
  // the block's own, which the next block's store covers.
  if (path == SimdPath::kAvx2) {
    std::size_t blocks = room < 32 ? 0 : (room - 8) / 24;
    if (length / 32 < blocks) blocks = length / 32;
    return 32 * DecodeAvx2(in, blocks, out);
  }
  if (path == SimdPath::kSsse3) {
    std::size_t blocks = room < 16 ? 0 : (room - 4) / 12;
    if (length / 16 < blocks) blocks = length / 16;
    return 16 * DecodeSsse3(in, blocks, out);
  }
  return 0;
}

#else

std::size_t DecodeAlphabetBlocks(SimdPath, const unsigned char*, std::size_t, unsigned char*, std::size_t) {
  return 0;
}

#endif
