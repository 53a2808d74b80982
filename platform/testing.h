// Hooks for tests of the layer and of the application.
#pragma once

namespace platform {

// Destroys every window, menu, class and posted message, and forgets the
// host; the next case starts from a layer as the program would find it.
void ResetLayerForTests();

}  // namespace platform
