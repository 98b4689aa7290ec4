// Shardfall: loads everything, then hands the game to the loop until Escape
// or until it is closed (its window, SIGINT, SIGTERM, SIGHUP).
#include <csignal>
#include <new>

#include "logic/rules/game.h"
#include "platform/app/fatal_exit.h"
#include "platform/app/sdl_core.h"
#include "platform/app/sdl_loop.h"
#include "platform/app/system_clock.h"
#include "platform/app/system_random.h"
#include "platform/app/work_pool.h"
#include "platform/audio/sdl_audio.h"
#include "platform/decode/vorbis_decoder.h"
#include "platform/files/posix_files.h"
#include "platform/host/desktop/hang_up.h"
#include "platform/host/desktop/x11_keys.h"
#include "platform/host/host.h"
#include "platform/image/sdl_image.h"
#include "platform/video/sdl_text.h"

namespace {

[[noreturn]] void fatal(const shardfall::Error& error) { shardfall::ExitWithFatalLine(error.text); }

}  // namespace

int main() {
    using namespace shardfall;
    // A save beyond a limit on the size of files (ulimit -f) fails and is
    // ignored like any other failed save, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    HoldHangUps();   // before any thread: see its comment
    StartSdlCore();  // before any thread: see its comment
    // The decoding workers, until loading is done; first made, last gone:
    // everything below may use the pool.
    WorkPool pool(WorkPool::OneACore());
    PosixFiles files;
    SdlImageLoader images(files, &pool);
    SdlFontLoader fonts;
    VorbisDecoder decoder(VorbisDecoder::kMaxSeconds, &pool);
    SdlAudioSystem audio;
    SdlGameLoop loop(&files);
    loop.keysDownOutside(KeysDownOnX11);
    loop.closeAsked(HangUpArrived);
    SystemClock clock;
    SystemRandom random;
    StartupServices services{pool, files, images, fonts, decoder, audio, loop, clock, random};

    try {
        auto game = BuildGame(services);
        if (!game) fatal(game.error());
        pool.finish();  // everything is loaded: the workers end
        // The decoding workers' scratch (a long sound's pieces, the rows of
        // the pictures) is free now but still resident in their allocators'
        // arenas: hand it back before the game starts.
        ReturnFreeMemory();
        if (auto ended = loop.run(**game); !ended) fatal(ended.error());
    } catch (const std::bad_alloc&) {
        // The one failure the standard library reports by throwing.
        fatal(Error{"out of memory"});
    }
    return 0;
}
