/*
 * Holds the shared application state and zeroes it.
 */
#include "core/appstate.h"

#include <cstring>

AppState appState;

// Stream pointers are cleared, not closed.
void ResetAppState() { std::memset(&appState, 0, sizeof appState); }
