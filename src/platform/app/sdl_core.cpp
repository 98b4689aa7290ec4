// SDL's core, started once for the whole process.
#include "platform/app/sdl_core.h"

#include <SDL.h>

namespace shardfall {

void StartSdlCore() {
    // Fails only without memory, and then every subsystem reports it again.
    (void)SDL_Init(0);
}

}  // namespace shardfall
