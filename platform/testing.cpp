#include "platform/testing.h"

#include "platform/host.h"
#include "platform/internal/state.h"

namespace platform {

namespace detail {
void ResetForTests() { State() = Tables{}; }
}  // namespace detail

void ResetLayerForTests() {
  detail::ResetForTests();
  SetUnnamedTemporaryFilesForTests(true);
  SetHost(nullptr);
}

}  // namespace platform
