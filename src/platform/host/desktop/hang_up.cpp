/*
 * Blocks SIGHUP in the calling thread, then polls for it as a pending signal; the block must come
 * first.
 */
#include "platform/host/desktop/hang_up.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace shardfall {

namespace {

sigset_t hangUp() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void HoldHangUps() {
    const sigset_t set = hangUp();
    (void)pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool HangUpArrived() {
    const sigset_t set = hangUp();
    // A zero timeout makes sigtimedwait poll: with nothing pending it fails with EAGAIN, which
    // ends the loop and returns false.
    const timespec now{0, 0};
    int taken = -1;
    do {
        taken = sigtimedwait(&set, nullptr, &now);
    } while (taken < 0 && errno == EINTR);
    return taken == SIGHUP;
}

}  // namespace shardfall
