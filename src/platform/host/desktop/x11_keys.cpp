// What the X server knows of the keyboard, asked through the Xlib that SDL
// has loaded (the game links no X library of its own).
#include "platform/host/desktop/x11_keys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace shardfall {

std::vector<int> KeysDownOnX11(SDL_Window* window) {
    std::vector<int> down;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return down;
    // The Xlib SDL has loaded; it stays loaded under SDL.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return down;
    using QueryKeymap = int (*)(Display*, char[32]);
    using KeycodeToKeysym = KeySym (*)(Display*, KeyCode, int, int);
    using KeysymToString = char* (*)(KeySym);
    auto queryKeymap = reinterpret_cast<QueryKeymap>(dlsym(xlib, "XQueryKeymap"));
    auto keycodeToKeysym = reinterpret_cast<KeycodeToKeysym>(dlsym(xlib, "XkbKeycodeToKeysym"));
    auto keysymToString = reinterpret_cast<KeysymToString>(dlsym(xlib, "XKeysymToString"));
    if (queryKeymap && keycodeToKeysym && keysymToString) {
        char keys[32] = {};
        queryKeymap(info.info.x11.display, keys);
        for (int keycode = 8; keycode < 256; keycode++) {
            if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
            // The X key's name ("Escape", "space", "m") is SDL's too, for
            // every key the game reads.
            const KeySym sym = keycodeToKeysym(info.info.x11.display, static_cast<KeyCode>(keycode), 0, 0);
            const char* name = keysymToString(sym);
            const SDL_Scancode scancode = name ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
            if (scancode != SDL_SCANCODE_UNKNOWN) down.push_back(scancode);
        }
    }
    dlclose(xlib);
    return down;
}

}  // namespace shardfall

