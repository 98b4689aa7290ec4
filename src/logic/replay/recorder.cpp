/*
 * Runs one recording at a time: start opens a fresh encoder, add feeds it one tick and counts it,
 * and finish hands the replay over. The optional encoder doubles as the recording flag, so ticks
 * added outside a game are ignored.
 */
#include "logic/replay/recorder.h"

namespace shardfall {

void Recorder::start(const ReplayHeader& header) {
    replay_ = Replay{};
    replay_.header = header;
    replay_.header.ticks = 0;
    replay_.checksums.reserve(kReservedChecksums);
    encoder_.emplace(header.startMs, header.screenWidth, header.screenHeight, kReservedBytes);
}

void Recorder::add(const TickRecord& tick) {
    if (!encoder_) return;
    encoder_->add(tick);
    replay_.header.ticks++;
}

Replay Recorder::finish(int64_t score, int64_t level) {
    Replay done = std::move(replay_);
    done.ticks = encoder_ ? encoder_->finish() : std::string();
    done.ticks.shrink_to_fit();
    done.checksums.shrink_to_fit();
    done.header.score = score;
    done.header.level = level;
    encoder_.reset();
    replay_ = Replay{};
    return done;
}

}  // namespace shardfall
