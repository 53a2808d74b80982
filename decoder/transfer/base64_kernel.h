// The decoder's kernel: Base64 text in memory to bytes in memory, with no
// stream, no progress and no application state.
#pragma once

#include <cstddef>
#include <cstdint>

// Where a body ends, beyond a character outside the alphabet and the end of
// the input:
// - at the end of the line on which a pad character completed a group (four
//   significant characters, alphabet or pad: "QQ==" and "QUI=" complete
//   one). The rest of that line is read as usual, so "QQ==QQ==" on one line
//   still gives its three bytes and a space behind the pad still ends the
//   body at the space. The read position is then just behind the line end:
//   LF, CR LF, or a CR alone. When the input ends there, or before the line
//   does, the body ends with the input.
// - in an mbox (`fromStops` below), before a line that begins with "From "
//   when the line before it is empty (no byte at all between its two line
//   ends) or it is the body's first line: the separator of the next mail.
//   The read position stays at the 'F' and nothing of that line is decoded.
//   A "From " line after a line that is not empty stops the call too
//   (kFromText), for the caller to tell a well-formed separator, which ends
//   the body there as well, from text.
//   The body's first byte begins a line. Anywhere else such a line is text
//   like any other: "From" is four alphabet characters and decodes, as
//   Python's base64 decoding reads them too, and the blank behind it ends
//   the body as any character outside the alphabet does.
// Text behind a body whose last line holds a completing pad, or behind an
// mbox separator, is so never decoded into it, and a body this program's
// encoder wrote, which ends with the input, decodes whole.
// Inside a MIME part whose boundary is known (`mime` below) no character
// ends the body: the bytes outside the alphabet are dropped, and the caller
// ends it at a delimiter or, in an mbox, the kernel at a "From " line as
// above.

enum class DecodeStop {
  kInput,       // the span is used up (or too short to decide a line end): give more
  kOutput,      // the output span is full
  kUnits,       // the next read would count a unit beyond those allowed
  kEndChar,     // a character outside the alphabet ended the body; it is taken
  kLineEnd,     // the line on which a pad completed a group has ended
  kFromLine,    // the next line is an mbox separator (with `fromStops`)
  kFromText,    // the next line begins "From " after a line not empty (with `fromStops`);
                // nothing of it is taken or counted
  kDashLine,    // the next line begins with '-' (with `mime`); nothing of it is taken
  kEndOfInput,  // the input ended (the span ran to it)
};

// What a body carries from one call to the next.
struct DecodeKernelState {
  // The output's bit stream: the pending bits (0 to 7 of them)
  // at the low end; `ready` once the body's first alphabet character has
  // emptied it.
  std::uint32_t bits;
  int count;
  bool ready;
  bool started;    // the body's first significant character has been read
  bool lineStart;  // the next byte begins a line
  // Line ends read in a row just before the read position, a CR LF counted
  // once, up to 2: two mean the line before the next one is empty. 2 at the
  // body's start, whose first line counts as after an empty one.
  int lineEnds;
  bool padClosed;  // a pad completed a group on the current line
  int phase;       // significant characters of the current group, 0 to 3
  // A body inside a MIME part whose boundary is known: every byte that is
  // not one of the 64 characters or '=' (the bytes 0x80-0xFF included) is
  // dropped, and a line that begins with '-' stops the call (kDashLine) for
  // the caller to tell a delimiter from text. False: the rules above.
  bool mime;
  // The input is an mbox: a "From " line after an empty line (or the
  // body's first) ends the body (kFromLine); one after another line stops
  // the call (kFromText).
  bool fromStops;
};

// The state at the start of a body, taking the accumulator over when
// `ready` (pending counts outside 0 to 7 are taken modulo 8); `mime` and
// `fromStops` false, for the caller to set.
DecodeKernelState StartDecodeKernel(bool ready, std::uint32_t bits, int count);

struct DecodeSpans {
  const unsigned char* in;
  std::size_t inLength;
  bool inputEnds;  // the input ends where the span does
  unsigned char* out;
  std::size_t outRoom;
  // Units the call may count: one for each read of a significant character
  // after the body's first, and one for the read that ends the body.
  std::uint32_t units;
};

struct DecodeKernelResult {
  std::size_t consumed, produced;
  std::uint32_t units;  // counted
  DecodeStop stop;
};

// Decodes from the spans until one of the stops. Needs 7 bytes of input
// behind a line end (unless the input ends sooner) to tell how the line
// ends and what the next begins with; reads and writes nothing outside the
// spans.
DecodeKernelResult DecodeBase64Span(DecodeKernelState& state, const DecodeSpans& spans);

// Bytes of input the kernel wants behind the read position to decide at a
// line end: CR, LF and "From ".
inline constexpr std::size_t kDecodeLookAhead = 7;
