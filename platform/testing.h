// Hooks for tests of the layer and of the application.
#pragma once

#include <cstddef>

namespace platform {

// Destroys every window, menu, class and posted message, and forgets the
// host; the next case starts from a layer as the program would find it.
void ResetLayerForTests();

// Off: safe writes use a named temporary file from the start, as on a file
// system without unnamed ones, so that the handling of a named one is tested.
void SetUnnamedTemporaryFilesForTests(bool on);
// Number of times PeekMessage has asked the host, for tests and benchmarks.
unsigned long long HostPollCount();
// Drop handles not yet released with DragFinish.
std::size_t OpenDropCount();

}  // namespace platform
