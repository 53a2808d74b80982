// Buffered byte streams, the standard library's FILE for this application.
//
// Modes: "rb" reads bytes as stored; "wb" writes bytes as given; "w" writes
// text, each LF reaching the file as CR LF (this platform's C library does not
// translate line ends, so the stream does it). Byte access is inline: a
// compare and a pointer step, with no call, lock or virtual dispatch per byte.
//
// A stream opened for writing is a safe write (platform/safe_write.h) with
// the policy of a job's output: StreamClose puts the file in place under the
// target's name only when every byte was written, so a failed job never
// leaves half a file under that name and an existing file of that name
// survives it; StreamDiscard drops it instead. The target is fixed when the
// stream opens (a relative path in the current directory of that moment). A
// symbolic link at the target's name is replaced, never written through, and
// the new file has the mode of a new file, not that of a file it replaces.
// The bytes are not synced: a closed stream's file is in place, not
// necessarily on the disk yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/internal/stream_fields.h"

// A stream's fields are the layer's own (platform/internal/stream_fields.h):
// the application reaches a stream only through the routines below.
namespace platform {

constexpr int kEndOfStream = -1;

// Gives null when the file cannot be opened (for reading: anything but a
// regular file, which is not even opened; for writing: when its directory
// is missing or not writable, the target is a directory, or another user's
// entry in a sticky directory stands at its name; for reading: when it is
// not a regular file, which a FIFO's reader would wait on). Every open that
// gives null sets *error, when given, to the system's reason (an errno
// value): that of the call that failed, or the one the kernel gives for what
// the open refuses as it would (EISDIR for a directory, EPERM for another
// user's entry in a sticky directory); 0 for a refusal of the layer's own (a
// FIFO, a device, a target named by the input).
Stream* StreamOpen(const char* path, const char* mode, int* error = nullptr);
// StreamOpen for writing ("wb" or "w") the output of a job that reads
// `input`: null with *namesInput set when the target's name is the input's
// file (its path, or a hard link to it) or the name the input was opened by
// (a link the user named as the input), which the output would replace; null
// with *namesInput clear where StreamOpen gives null. With `taken`
// TakenPolicy::kKeep the output replaces nothing: the open looks at nothing
// under the name, and the close finds it free or taken (kNameTaken).
Stream* StreamOpenOutput(const char* path, const char* mode, const Stream* input, bool* namesInput,
                         TakenPolicy taken, int* error = nullptr);

// Why an output's target name refused the file.
enum class OutputRefusal {
  kNone,
  kCannotOpen,  // a directory, or another user's entry in a sticky directory, stands at the name
  kNamesInput,  // the name is the input's file or the name it was opened by
  // An output that replaces nothing found its name taken. It stays open,
  // its bytes complete: StreamRetargetOutput names another path for the
  // next StreamCloseOutput, or StreamDiscard drops it.
  kNameTaken,
};

// StreamOpenOutput ("wb") for one of the many outputs of a job, most of them
// under names that are free: the open looks at nothing under the target's
// name, and gives null only where its directory cannot take a file. The
// checks that StreamOpenOutput makes at the open are made when the name
// proves taken as the file is put in place (StreamCloseOutput), or when
// StreamOutputRefusal asks for them. With `taken` TakenPolicy::kKeep no
// name refuses it, and a taken one is told as kNameTaken at the close.
Stream* StreamOpenPartOutput(const char* path, const Stream* input, TakenPolicy taken, int* error = nullptr);
// StreamClose for an output. On false, *refusal says whether the target's
// name refused the file, as StreamOpenOutput would have at the open; kNone
// for a failed read or write. For kNameTaken the stream is still open;
// otherwise it is closed whatever the outcome.
bool StreamCloseOutput(Stream* s, OutputRefusal* refusal, int* error = nullptr);
// An output that StreamCloseOutput found its name taken for goes under
// `path` instead, which must lie in the same directory; its bytes are not
// written again. False, the stream still open, for a path elsewhere.
bool StreamRetargetOutput(Stream* s, const char* path);
// The checks of an output's target name, made now: what the open of
// StreamOpenOutput would have refused, for an output about to be dropped,
// with *error, when given, as StreamOpen sets it for that refusal.
OutputRefusal StreamOutputRefusal(const Stream* s, int* error = nullptr);
// Reading: closes. Writing: flushes, and puts the written file in place
// under the target's name. Gives false when any read or write of the stream
// failed, in which case the written file is dropped and the target untouched;
// *error, when given, then gets the system's reason (StreamError, or that of
// the call that failed to put the file in place; 0 for none).
bool StreamClose(Stream* s, int* error = nullptr);
// Writing: removes the temporary file and leaves the target as it was.
void StreamDiscard(Stream* s);

// A scratch stream: an unnamed temporary file (in $TMPDIR, else /tmp) that
// is written, then read back once (StreamScratchToReading), and is gone when
// closed or discarded, whatever became of the program. Null when none can
// be made.
Stream* StreamOpenScratch(int* error = nullptr);
// A scratch stream held in memory (an anonymous memory file): for a listing,
// which makes no file, not even a temporary one.
Stream* StreamOpenMemoryScratch(int* error = nullptr);
// The bytes written so far are read from the start; false when a write
// failed (the stream is then still to be discarded).
bool StreamScratchToReading(Stream* s);
// Reads `n` bytes at offset `at` of a scratch stream still being written
// (what was written so far, flushed first), leaving its writing where it
// is: a store of many pieces read back one by one. False when the bytes are
// not all there or a read or write failed.
bool StreamScratchReadAt(Stream* s, std::uint64_t at, void* into, std::size_t n);

// Why an input stream could not be had.
enum class InputFailure {
  kNone,
  kCannotOpen,  // nothing to read there (missing, a directory), or no scratch file to copy it into
  kCannotRead,  // a read of it failed while it was copied
};

// Standard input to read, whatever descriptor 0 is. A regular file is read
// in place from its current offset, where StreamTell starts (positions are
// the file's own, which StreamSeek takes). A pipe, FIFO, socket, terminal
// or device is first copied to its end into a scratch stream
// (StreamOpenScratch) and read from that, as a reader that seeks back to
// its marks needs. An output must not replace the file descriptor 0 has
// open (StreamOpenOutput). Null with *failure saying why.
Stream* StreamOpenStandardInput(InputFailure* failure);
// StreamOpen "rb" for an input the user named, which may also be a FIFO or
// a character device (through links): that one is opened, waiting for a
// writer, and copied to its end as standard input is. An output must not
// replace it or the name it was opened by. Null with *failure saying why.
Stream* StreamOpenNamedInput(const char* path, InputFailure* failure);
// Reading: the stream reads a copy made at its open (StreamOpenStandardInput,
// StreamOpenNamedInput), not a file of the user's.
inline bool StreamReadsCopy(const Stream* s) { return s->scratch && !s->writing; }

int StreamRefill(Stream* s);        // slow path of StreamGetc
void StreamFlushPut(Stream* s, int c);  // slow path of StreamPutc
bool StreamFlush(Stream* s);

inline int StreamGetc(Stream* s) {
  if (s->pos < s->limit) return *s->pos++;
  return StreamRefill(s);
}

inline void StreamPutByte(Stream* s, int c) {
  if (s->pos < s->limit) {
    *s->pos++ = static_cast<unsigned char>(c);
    return;
  }
  StreamFlushPut(s, c);
}

inline void StreamPutc(Stream* s, int c) {
  if (s->text && c == '\n') StreamPutByte(s, '\r');
  StreamPutByte(s, c);
}

void StreamWrite(Stream* s, const void* data, std::size_t n);  // through the text rule
void StreamPuts(Stream* s, const char* text);

// Reading: up to `max` bytes, through the first LF (kept), into `buffer`,
// terminated with a NUL. Gives the count stored; 0 at the end of the file or
// on a read error (the buffer is then left as it was).
std::size_t StreamReadLine(Stream* s, char* buffer, std::size_t max);

// Bytes before the next read; may be 0 while more remain in the file.
inline std::size_t StreamBuffered(const Stream* s) { return static_cast<std::size_t>(s->limit - s->pos); }

// Reading: at least `n` bytes buffered before the next read, unless the file
// ends (or a read fails) first; gives the count buffered. The read position
// stays: a refill keeps the unread bytes and reads more behind them.
inline std::size_t StreamLookAhead(Stream* s, std::size_t n) {
  while (StreamBuffered(s) < n) {
    if (StreamRefill(s) == kEndOfStream) break;
    --s->pos;
  }
  return StreamBuffered(s);
}

// The bytes of a span handed out below stay valid until the next call of
// any other routine on the stream.
//
// Reading: the buffered bytes before the next read, in file order.
inline std::span<const unsigned char> StreamReadable(const Stream* s) { return {s->pos, StreamBuffered(s)}; }
// Reading: the first `n` bytes of StreamReadable are used up (n at most its
// size).
inline void StreamSkip(Stream* s, std::size_t n) { s->pos += n; }
// Writing: the room left in the buffer before a flush; bytes put there go
// to the file as they stand, with no line-end rule, once StreamCommit counts
// them. Empty when the buffer is full (StreamFlush empties it).
inline std::span<unsigned char> StreamWritable(Stream* s) {
  return {s->pos, static_cast<std::size_t>(s->limit - s->pos)};
}
// Writing: the first `n` bytes of StreamWritable are written (n at most its
// size).
inline void StreamCommit(Stream* s, std::size_t n) { s->pos += n; }
// Writing: true for a "w" stream, whose LF reaches the file as CR LF; a
// writer that fills StreamWritable itself writes the CR.
inline bool StreamTextMode(const Stream* s) { return s->text; }

std::int64_t StreamTell(const Stream* s);
// Reading: the bytes from the position to the end the file had at the open
// (for a copy, its length).
std::int64_t StreamBytesLeft(const Stream* s);
bool StreamSeek(Stream* s, std::int64_t position);
inline bool StreamFailed(const Stream* s) { return s->failed; }
// The system's reason (an errno value) for the stream's first failed read
// or write; 0 while none failed, and for a failure that no system call gave
// (a file that shrank while read).
inline int StreamError(const Stream* s) { return s->error; }
// Reading: the file's length when it was opened.
inline std::int64_t StreamLengthAtOpen(const Stream* s) { return s->lengthAtOpen; }
inline bool StreamAtEnd(const Stream* s) { return s->atEnd; }

// The buffer size of every stream: large enough that a refill is rare, and
// small enough that a job's input and output buffers stay in a core's cache
// with the page-cache copies that fill and drain them (256 KiB ran the
// Base64 jobs a quarter slower).
constexpr std::size_t kStreamBufferSize = 128 * 1024;

}  // namespace platform
