// SIGHUP held back and taken from the loop: it waits, whichever thread it
// was sent to, until the loop asks for it, and counts once.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/host/desktop/hang_up.h"

using namespace shardfall;

TEST(HangUp, WaitsForTheLoopAndCountsOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HoldHangUps();
            if (HangUpArrived()) std::_Exit(10);
            // Sent to the process while a thread started since runs: the
            // signal would end the process at once had it reached one that
            // takes it.
            std::thread other([] { ::kill(::getpid(), SIGHUP); });
            other.join();
            if (!HangUpArrived()) std::_Exit(11);
            if (HangUpArrived()) std::_Exit(12);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
