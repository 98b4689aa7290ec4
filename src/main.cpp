// Shardfall: loads everything, then hands the game to the loop until Escape.
#include <cstdio>
#include <ctime>
#include <new>

#include "game.h"
#include "posix_files.h"
#include "sdl_audio.h"
#include "sdl_core.h"
#include "sdl_image.h"
#include "sdl_loop.h"
#include "sdl_text.h"
#include "system_clock.h"
#include "system_random.h"
#include "vorbis_decoder.h"

namespace {

[[noreturn]] void fatal(const shardfall::Error& error) {
    const std::string line = shardfall::fatalLine(std::time(nullptr), error.text);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main() {
    using namespace shardfall;
    StartSdlCore();  // before any thread: see its comment
    PosixFiles files;
    SdlImageLoader images;
    SdlFontLoader fonts;
    VorbisDecoder decoder;
    SdlAudioSystem audio;
    SdlGameLoop loop;
    SystemClock clock;
    SystemRandom random;
    StartupServices services{files, images, fonts, decoder, audio, loop, clock, random};

    try {
        auto game = BuildGame(services);
        if (!game) fatal(game.error());
        if (auto ended = loop.run(**game); !ended) fatal(ended.error());
    } catch (const std::bad_alloc&) {
        // The one failure the standard library reports by throwing.
        fatal(Error{"out of memory"});
    }
    return 0;
}
