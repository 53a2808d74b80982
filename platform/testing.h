// Hooks for tests of the layer and of the application.
#pragma once

#include <cstddef>

namespace platform {

// Destroys every window, menu, class and posted message, and forgets the
// host; the next case starts from a layer as the program would find it.
void ResetLayerForTests();

// Number of times PeekMessage has asked the host, for tests and benchmarks.
unsigned long long HostPollCount();
// Drop handles not yet released with DragFinish.
std::size_t OpenDropCount();

}  // namespace platform
