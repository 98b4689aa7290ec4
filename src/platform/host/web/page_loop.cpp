/*
 * Passes full-screen switching and queries to the page, not to SDL.
 */
#include "platform/host/web/page_loop.h"

#include "platform/host/web/page.h"

namespace shardfall {

void PageLoop::toggleFullscreen() { PageToggleFullscreen(); }

bool PageLoop::fullscreen() const { return PageFullscreen(); }

}  // namespace shardfall
