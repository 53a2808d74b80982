// The transfer decoders: one family, one signature. Each reads a part's
// body from the body reader and writes the bytes it carries into a sink,
// and gives one outcome; the table (family.cpp) names the decoder of a
// found part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decoder/mime/mime.h"
#include "decoder/transfer/outlook_msg.h"
#include "decoder/transfer/cms.h"
#include "decoder/transfer/tnef.h"

// ---- Sinks (sink.cpp) ----

enum class SinkKind {
  kStream,   // a part's output (a safe write), or a scratch file
  kMemory,   // a string, spilling into a scratch file beyond its limit
  kNothing,  // a part passed over or only listed: its bytes are dropped
};

struct Sink {
  SinkKind kind = SinkKind::kNothing;
  Stream* out = nullptr;          // kStream; a memory sink's scratch file once it spilled
  std::string* bytes = nullptr;   // kMemory
  std::size_t limit = 0;          // kMemory: the most bytes held in memory
  std::size_t used = 0;           // kMemory: the bytes of `bytes` written so far
  bool spilled = false;           // a memory sink's bytes went beyond its limit
  bool scratch = true;            // kMemory: beyond its limit its bytes go on in a scratch file
  bool failed = false;            // a scratch file could not be had
  int error = 0;                  // why not: the system's reason (an errno value)
  std::uint64_t count = 0;        // every byte taken, whatever became of it
};

// A sink into `out`, into `bytes` (at most `limit` of them in memory), or
// into nothing. Without `scratch` a memory sink that passes its limit drops
// what it had and only counts on: a listing, which writes no file, not even
// a scratch one, needs no more than the count.
Sink StreamSink(Stream* out);
Sink MemorySink(std::string* bytes, std::size_t limit, bool scratch = true);
Sink NothingSink();
// Room for at least `atLeast` bytes, written in place and then counted by
// SinkCommit; empty when the sink cannot take them (a failed output: its
// close says so).
std::span<unsigned char> SinkRoom(Sink& sink, std::size_t atLeast);
void SinkCommit(Sink& sink, std::size_t n);
void SinkWrite(Sink& sink, const void* data, std::size_t n);
// A memory sink is done with: `bytes` holds what was written, unless it
// spilled into its scratch file (`out`, then read from its start) or, without
// one, dropped its bytes.
void FinishMemorySink(Sink& sink);

// ---- The family ----

// How a body decoder ended. A read or a write that failed is the job's to
// learn from the reader and the sink; the decoder only stops.
enum class BodyOutcome {
  kWhole,     // the body is read to its end and its bytes written
  kCut,       // the input or the body ended before the file it carries did
  kBadCheck,  // a size or a CRC-32 of the format disagrees
  kNoData,    // a block that holds no data line: a "begin" line in prose
};

// What a decoder is told of the part besides its body.
struct BodyParams {
  const FoundPart* part;
};

// Every body decoder: from the body's first byte (or, for a block in a text,
// the line behind its begin line) to where the body ends.
using BodyDecoder = BodyOutcome (*)(const BodyParams& params, BodyReader& in, Sink& out);

BodyOutcome DecodeBase64Body(const BodyParams& params, BodyReader& in, Sink& out);
// mpack's x-gzip64: Base64, then gunzip; kBadCheck when the gzip stream is
// broken or cut short (nothing of it is to be kept).
BodyOutcome DecodeGzip64Body(const BodyParams& params, BodyReader& in, Sink& out);
// Quoted-printable as Python's email package decodes it.
BodyOutcome DecodeQuotedPrintableBody(const BodyParams& params, BodyReader& in, Sink& out);
// 7bit, 8bit, binary: the bytes as they stand.
BodyOutcome DecodePlainBody(const BodyParams& params, BodyReader& in, Sink& out);
// A uuencode transfer encoding (its begin line in the body, the lines before
// it passed over, the rest behind its "end" read through) or a uuencoded
// file in a text (behind its begin line, up to its "end"); kNoData when no
// data line follows the begin line.
BodyOutcome DecodeUuBody(const BodyParams& params, BodyReader& in, Sink& out);
// A yEnc file from the line behind its first =ybegin line, across its
// =ypart parts in this input; kCut or kBadCheck unless it is whole and
// sound.
BodyOutcome DecodeYencBody(const BodyParams& params, BodyReader& in, Sink& out);
// A whole input that is one file: its bytes as they stand, to its end.
BodyOutcome DecodeWholeInput(const BodyParams& params, BodyReader& in, Sink& out);
// A BinHex 4.0 file (binhex.h): its data fork, from the text's opening ':'
// (the lines before it passed over) to its closing one; kBadCheck when a
// CRC disagrees or a character is not BinHex, kCut when the text ends
// first, and, for a block in a text, kNoData when no text opens on the
// lines behind its start line.
BodyOutcome DecodeBinHexBody(const BodyParams& params, BodyReader& in, Sink& out);

// A format that names its file in a header of its own (BinHex) reads that
// name ahead, before the part's output is named: true with the name, as
// UTF-8, when the header can be read; the reader is back where it was.
using BodyNamer = bool (*)(BodyReader& in, const FoundPart& part, std::string& name);
bool BinHexNameAhead(BodyReader& in, const FoundPart& part, std::string& name);

// A container's files, written through the same naming and safe write as
// any part.
enum class Container {
  kNone,
  kTnef,         // a TNEF stream (winmail.dat): the files inside it
  kMsg,          // an Outlook message (.msg, a compound file): its attachments
  kAppleSingle,  // an AppleSingle file: its data fork under its real name
  // A fragment of a split message (message/partial): gathered by the job,
  // the joined message decoded once all its fragments are in.
  kFragment,
  kSignedMail,  // an S/MIME blob (smime.p7m): the mail its signed-data carries
};

struct DecoderChoice {
  BodyDecoder decode;
  Container container;  // the decoded bytes go to memory and are unpacked
  BodyNamer nameAhead = nullptr;  // the body names its file
};

// The one table: the decoder of a found part, by its form and transfer
// encoding, and the container it holds, by its media type or name.
DecoderChoice DecoderFor(const FoundPart& part);

// ---- Containers (tnef.h) ----

// A TNEF stream in memory bigger than this is written as it is, not
// unpacked: a winmail.dat holds what one mail carries.
inline constexpr std::size_t kContainerMemoryLimit = std::size_t{64} << 20;
// An S/MIME blob beyond the memory limit is read back from its scratch file
// for libcrypto up to this size; a bigger one is written as it is. A signed
// mail may carry what any mail carries, and the library reads from memory.
inline constexpr std::size_t kSignedMailLimit = std::size_t{512} << 20;
// Mails nested in others (signed-data, split messages) deeper than this are
// not opened: a signed one is written as it is.
inline constexpr std::uint32_t kNestedMailDepth = 8;
