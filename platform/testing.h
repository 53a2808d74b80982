// Hooks for tests of the layer and of the application.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Destroys every window, menu, class and posted message, and forgets the
// host; the next case starts from a layer as the program would find it.
void ResetLayerForTests();

// Off: safe writes use a named temporary file from the start, as on a file
// system without unnamed ones, so that the handling of a named one is tested.
void SetUnnamedTemporaryFilesForTests(bool on);
// The unnamed files that the outputs of a job's run into one directory have
// opened ahead, counted once the thread that opens and closes them has
// nothing left to do.
int ReservedUnnamedFiles();
// Number of times PeekMessage has asked the host, for tests and benchmarks.
unsigned long long HostPollCount();
// Drop handles not yet released with DragFinish.
std::size_t OpenDropCount();
// Number of times a profile lookup has read its file.
unsigned long ProfileFileReads();

struct Stream;

// A stream over a buffer of memory with no file behind it, for benchmarks of
// the Base64 streams: a read stream holds `bytes` and then meets its end, a
// write stream takes `capacity` bytes without a flush. Closed by
// FreeMemoryStream only.
Stream* MemoryStream(const std::string& bytes, std::size_t capacity, bool writing, bool text);
// Starts the stream over: a read stream on `bytes` again (the bytes it was
// made with), a write stream empty.
void RewindMemoryStream(Stream* s, const std::string& bytes);
std::size_t MemoryStreamWritten(const Stream* s);
void FreeMemoryStream(Stream* s);

// The buffered bytes are used up and the next read of the file fails.
void FailNextReadForTests(Stream* s);

}  // namespace platform
