#include "platform/testing.h"

#include "platform/host.h"
#include "platform/internal/state.h"

namespace platform {

void ResetLayerForTests() {
  detail::State() = detail::Tables{};
  SetHost(nullptr);
}

}  // namespace platform
