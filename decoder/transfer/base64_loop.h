// The Base64 body's loop, over any output that gives room and takes the
// bytes written into it: a sink (DecodeBase64Body), or the input buffer of
// a decompressor (DecodeGzip64Body).
//
// It works as a loop that takes each significant character, appends its six
// bits to the output's bit stream and calls AdvanceProgress, with the body's
// end rules of the kernel (decoder/transfer/base64_kernel.h). The kernel
// decodes between the reader's buffer and the output's room; the loop hands
// it both and the units it may count before the next one at which
// AdvanceProgress has work to do, and counts them.
#pragma once

#include <cstdint>
#include <span>

#include "core/helpers.h"
#include "decoder/transfer/base64_kernel.h"
#include "decoder/transfer/transfer.h"

// `Out` has std::span<unsigned char> Room() (room for at least one byte,
// empty when the output can take none) and void Commit(std::size_t n).
template <typename Out>
void RunBase64Body(const BodyParams& params, BodyReader& in, Out& out) {
  appState.pumpCounter = 0;
  DecodeKernelState state = StartDecodeKernel(appState.bitBufferReady != 0, appState.bitBuffer, appState.bitCount);
  // A part of a header block inside a multipart: only a delimiter of a
  // boundary in force (or an mbox separator) ends it before its pad's line.
  state.mime = params.part->fromBlock && InMultipart(in.delimiters);
  // A "From " line separates mails only in an mbox, after an empty line or
  // well formed (as IsSeparator says): the kernel ends the body there, in a
  // part and in a bare body alike.
  state.fromStops = in.mbox;
  for (;;) {
    std::span<const unsigned char> bytes = BodyBytes(in, kDecodeLookAhead);
    std::span<unsigned char> room = out.Room();
    // The kernel counts the quiet units and then the one at which
    // AdvanceProgress has work to do, and stops right behind that one.
    std::uint32_t quiet = QuietProgressUnits();
    DecodeSpans spans{bytes.data(), bytes.size(), bytes.size() < kDecodeLookAhead, room.data(), room.size(),
                      quiet + 1};
    DecodeKernelResult r = DecodeBase64Span(state, spans);
    TakeBodyBytes(in, r.consumed);
    out.Commit(r.produced);
    // Most calls: the quiet units and the one behind them, which is loud.
    if (r.stop == DecodeStop::kUnits) {
      CountQuietUnits(quiet);
      AdvanceProgress();
      continue;
    }
    const bool loud = r.units > quiet;
    CountQuietUnits(loud ? quiet : r.units);
    // The read that meets the end of the input or of the body's last line
    // has ended the body by the time its unit is counted; a character
    // outside the alphabet ends the part once counted.
    if (r.stop == DecodeStop::kDashLine) {
      // A delimiter ends the body before its line; other text is dropped.
      if (!DelimiterAhead(in)) {
        if (loud) AdvanceProgress();
        state.lineStart = false;
        continue;
      }
      in.lastLineEmpty = false;
      EndBody(in, BodyEnd::kEndLine);
    }
    if (r.stop == DecodeStop::kFromText) {
      // A well-formed "From " line ends the body before its line, as after
      // an empty line; one in prose is decoded as text.
      if (!SeparatorAhead(in)) {
        if (loud) AdvanceProgress();
        state.lineStart = false;
        continue;
      }
      EndBody(in, BodyEnd::kEndLine);
    }
    if (r.stop == DecodeStop::kEndOfInput) EndBody(in, BodyEnd::kInputEnd);
    if (r.stop == DecodeStop::kLineEnd) EndBody(in, BodyEnd::kOwnEnd);
    if (r.stop == DecodeStop::kFromLine) EndBody(in, BodyEnd::kEndLine);
    if (loud) AdvanceProgress();
    if (r.stop == DecodeStop::kEndChar) EndBody(in, BodyEnd::kOwnEnd);
    if (r.stop != DecodeStop::kInput && r.stop != DecodeStop::kOutput && r.stop != DecodeStop::kUnits) break;
  }
  // The accumulator back in AppState: a body without a single alphabet
  // character leaves the fields as they were.
  if (state.ready) {
    appState.bitBuffer = state.bits;
    appState.bitCount = static_cast<std::int16_t>(state.count);
    appState.bitBufferReady = 1;
  }
}
