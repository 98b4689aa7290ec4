// A browser page's host: the page's sound has no library that prints, and
// the WebAssembly heap only grows, so there is nothing to hand back.
#include "platform/host/host.h"

namespace shardfall {

void QuietSystemSound() {}
void ReturnFreeMemory() {}

}  // namespace shardfall
