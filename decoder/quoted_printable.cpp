// Quoted-printable bodies: the text between '=' sequences is copied a word
// at a time; only an '=' sequence cut by the span's end is read byte by
// byte.
#include "decoder/quoted_printable.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The value of each hex digit, either case, and -1 for every other byte.
struct HexTable {
  signed char value[256];
  constexpr HexTable() : value() {
    for (signed char& v : value) v = -1;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<signed char>(c - 'a' + 10);
  }
};
constexpr HexTable kHex;

struct Cursor {
  const unsigned char* in;
  const unsigned char* end;
  unsigned char* out;
};

// Feeds one byte to a pending sequence. Gives true when the byte was taken by
// it; false when the sequence is settled and the byte is to be read afresh.
bool FeedPending(QuotedPrintableState& s, unsigned char c, Cursor& k) {
  switch (s.pending) {
    case QpPending::kNone:
    case QpPending::kSkipToLineFeed:  // the span loop settles these itself
      return false;
    case QpPending::kEquals:
      if (c == '\n') {
        s.pending = QpPending::kNone;
      } else if (c == '\r') {
        s.pending = QpPending::kSkipToLineFeed;
      } else if (c == '=') {
        *k.out++ = '=';
        s.pending = QpPending::kNone;
      } else if (kHex.value[c] >= 0) {
        s.digit = c;
        s.pending = QpPending::kEqualsDigit;
      } else {
        *k.out++ = '=';
        s.pending = QpPending::kNone;
        return false;
      }
      return true;
    case QpPending::kEqualsDigit:
      s.pending = QpPending::kNone;
      if (kHex.value[c] >= 0) {
        *k.out++ = static_cast<unsigned char>(kHex.value[s.digit] << 4 | kHex.value[c]);
        return true;
      }
      // Python gives the '=' and reads on from the digit: the digit stands,
      // and the byte behind it is read afresh.
      *k.out++ = '=';
      *k.out++ = s.digit;
      return false;
  }
  return false;
}

// Decodes text and whole '=' sequences until the span ends or a sequence
// is cut by its end (which leaves it pending).
void DecodeRuns(QuotedPrintableState& state, Cursor& k) {
  while (k.in < k.end) {
    // Text between '=' sequences, 8 bytes at a time: each word is stored
    // whole and the output moves on by the bytes before its first '='. The
    // output never runs ahead of the input by more than the kQpHeldBack
    // bytes a state held, so 8 bytes of input left leave room for a word.
    while (k.end - k.in >= 8) {
      std::uint64_t word;
      std::memcpy(&word, k.in, 8);
      std::memcpy(k.out, &word, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      // A byte of x is zero where the input holds '='; the lowest flag set
      // is the first such byte (a borrow only sets flags above a zero).
      std::uint64_t x = word ^ 0x3D3D3D3D3D3D3D3Dull;
      std::uint64_t flags = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      std::size_t run = flags == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(flags)) / 8;
      k.in += run;
      k.out += run;
      if (run < 8) break;
    }
    while (k.in < k.end && *k.in != '=') *k.out++ = *k.in++;
    if (k.in == k.end) return;
    // At an '=': the common sequences whole when the span holds them.
    std::size_t left = static_cast<std::size_t>(k.end - k.in);
    if (left >= 3 && (kHex.value[k.in[1]] | kHex.value[k.in[2]]) >= 0) {
      *k.out++ = static_cast<unsigned char>(kHex.value[k.in[1]] << 4 | kHex.value[k.in[2]]);
      k.in += 3;
    } else if (left >= 2 && k.in[1] == '\n') {
      k.in += 2;
    } else if (left >= 3 && k.in[1] == '\r' && k.in[2] == '\n') {
      k.in += 3;
    } else {
      state.pending = QpPending::kEquals;
      ++k.in;
      return;
    }
  }
}

}  // namespace

QpResult DecodeQuotedPrintableSpan(QuotedPrintableState& state, const unsigned char* in, std::size_t inLength,
                                   unsigned char* out, std::size_t outRoom) {
  std::size_t take = outRoom > kQpHeldBack ? outRoom - kQpHeldBack : 0;
  if (take > inLength) take = inLength;
  Cursor k{in, in + take, out};
  while (k.in < k.end) {
    if (state.pending == QpPending::kSkipToLineFeed) {
      const void* lf = std::memchr(k.in, '\n', static_cast<std::size_t>(k.end - k.in));
      if (lf == nullptr) {
        k.in = k.end;
        break;
      }
      k.in = static_cast<const unsigned char*>(lf) + 1;
      state.pending = QpPending::kNone;
      continue;
    }
    if (state.pending != QpPending::kNone) {
      if (FeedPending(state, *k.in, k)) ++k.in;
      continue;
    }
    DecodeRuns(state, k);
  }
  return {static_cast<std::size_t>(k.in - in), static_cast<std::size_t>(k.out - out)};
}

std::size_t FinishQuotedPrintable(QuotedPrintableState& state, unsigned char* out) {
  std::size_t n = 0;
  if (state.pending == QpPending::kEqualsDigit) {
    out[n++] = '=';
    out[n++] = state.digit;
  }
  state = QuotedPrintableState{};
  return n;
}
