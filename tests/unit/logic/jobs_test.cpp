// Start-up's jobs without threads: each runs when it is waited for, once.
#include <gtest/gtest.h>

#include "logic/core/loaders.h"

using namespace shardfall;

TEST(InPlaceJobs, AJobRunsOnceWhenWaitedForAndNeverWhenDropped) {
    InPlaceJobs jobs;
    int ran = 0, dropped = 0;
    auto job = jobs.start([&] { ran++; });
    auto never = jobs.start([&] { dropped++; });
    EXPECT_EQ(ran, 0);  // nothing runs before the wait
    job->wait();
    EXPECT_EQ(ran, 1);
    job->wait();  // waited for again: it has run already
    EXPECT_EQ(ran, 1);
    never.reset();
    EXPECT_EQ(dropped, 0);
}
