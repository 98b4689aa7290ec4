// The renderer that images and text faces make their textures for.
#pragma once

struct SDL_Renderer;

namespace shardfall {

// One renderer's lifetime. Images and faces create their textures lazily for
// the context they are drawn with; they hold it weakly, so a texture is
// destroyed by its owner only while the renderer still exists (destroying a
// renderer frees all of its textures).
struct RenderContext {
    SDL_Renderer* renderer = nullptr;
};

}  // namespace shardfall
