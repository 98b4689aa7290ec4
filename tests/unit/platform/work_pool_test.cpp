// The decoding workers: every job runs, a waiting thread runs its own queued
// jobs, jobs may wait for jobs they posted, and no more threads than asked.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "platform/app/work_pool.h"

using namespace shardfall;

// A build without threads (the browser's) gets no workers: every job runs
// in place there, and what only workers can show is not tested.
constexpr const char* kNoThreads = "this build has no threads";

TEST(WorkPool, EveryJobRunsBeforeItsGroupIsDone) {
    for (size_t workers : {0, 1, 2, 4}) {
        WorkPool pool(workers);
        WorkPool::Group group;
        std::atomic<int> ran{0};
        for (int i = 0; i < 50; i++) pool.post(group, [&] { ran++; });
        pool.wait(group);
        EXPECT_EQ(ran, 50) << workers << " workers";
    }
}

TEST(WorkPool, WithoutWorkersAJobRunsOnTheThreadThatWaitsForIt) {
    WorkPool pool(0);
    WorkPool::Group first, second;
    std::thread::id ranOn;
    bool secondRan = false;
    pool.post(first, [&] { ranOn = std::this_thread::get_id(); });
    pool.post(second, [&] { secondRan = true; });
    pool.wait(first);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(secondRan) << "waiting for one group runs no other group's jobs";
    pool.wait(second);
    EXPECT_TRUE(secondRan);
}

TEST(WorkPool, JobsThatWaitForTheirOwnJobsFinishOnOneWorker) {
    // Each outer job posts inner jobs and waits for them: with one worker
    // busy with an outer job, its inner jobs must run on the waiting thread.
    WorkPool pool(1);
    WorkPool::Group outer;
    std::atomic<int> inner{0};
    std::vector<std::unique_ptr<WorkPool::Group>> groups;
    for (int i = 0; i < 4; i++) groups.push_back(std::make_unique<WorkPool::Group>());
    for (int i = 0; i < 4; i++)
        pool.post(outer, [&, i] {
            for (int k = 0; k < 3; k++) pool.post(*groups[static_cast<size_t>(i)], [&] { inner++; });
            pool.wait(*groups[static_cast<size_t>(i)]);
        });
    pool.wait(outer);
    EXPECT_EQ(inner, 12);
}

TEST(WorkPool, NeverMoreThreadsThanWorkersBesideTheWaitingOne) {
    WorkPool pool(3);
    if (pool.workers() == 0) GTEST_SKIP() << kNoThreads;
    WorkPool::Group group;
    std::mutex m;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; i++)
        pool.post(group, [&] {
            std::this_thread::yield();
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        });
    pool.wait(group);
    threads.erase(std::this_thread::get_id());
    EXPECT_LE(threads.size(), 3u);
    EXPECT_EQ(pool.workers(), 3u);
}

TEST(WorkPool, CancelDropsWhatHasNotStarted) {
    WorkPool pool(0);
    WorkPool::Group dropped, kept;
    bool droppedRan = false, keptRan = false;
    pool.post(dropped, [&] { droppedRan = true; });
    pool.post(kept, [&] { keptRan = true; });
    pool.cancel(dropped);
    pool.wait(kept);
    EXPECT_FALSE(droppedRan);
    EXPECT_TRUE(keptRan);
}

// What a job throws is lost, and the job counts as done: its group's wait
// returns, and the worker goes on with the next job.
TEST(WorkPool, AThrowingJobStillCountsAsDone) {
    WorkPool pool(1);
    WorkPool::Group group, after;
    pool.post(group, [] { throw std::runtime_error("lost"); });
    EXPECT_TRUE(pool.waitFor(group, std::chrono::seconds(30)));
    std::atomic<bool> ran{false};
    pool.post(after, [&] { ran = true; });
    EXPECT_TRUE(pool.waitFor(after, std::chrono::seconds(30)));
    EXPECT_TRUE(ran);
}

// A bounded wait gives up on a job that runs on and on, and still waits for
// it when asked without a bound.
TEST(WorkPool, ABoundedWaitGivesUp) {
    WorkPool pool(1);
    if (pool.workers() == 0) GTEST_SKIP() << kNoThreads;
    WorkPool::Group group;
    std::atomic<bool> started{false}, release{false};
    pool.post(group, [&] {
        started = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Taken by the worker (a job still queued would run right here, in the wait).
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(pool.waitFor(group, std::chrono::milliseconds(20)));
    release = true;
    pool.wait(group);
}

// Once finished, the pool has no workers: what is posted runs when it is
// waited for, on the waiting thread.
TEST(WorkPool, AfterFinishJobsRunInPlace) {
    WorkPool pool(2);
    WorkPool::Group before;
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; i++) pool.post(before, [&] { ran++; });
    pool.finish();
    EXPECT_EQ(ran, 4);  // what was queued has run
    EXPECT_EQ(pool.workers(), 0u);
    auto job = pool.start([&] { ran++; });
    EXPECT_EQ(ran, 4);
    std::thread::id ranOn;
    auto other = pool.start([&] { ranOn = std::this_thread::get_id(); });
    other->wait();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    job.reset();  // dropped before it ran
    EXPECT_EQ(ran, 4);
}

TEST(WorkPool, GoingAwayRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    WorkPool::Group group;
    {
        WorkPool pool(0);
        for (int i = 0; i < 5; i++) pool.post(group, [&] { ran++; });
    }
    EXPECT_EQ(ran, 5);
}

TEST(WorkPool, AJobPostedFirstRunsBeforeThoseWaiting) {
    WorkPool pool(0);
    WorkPool::Group group;
    std::vector<int> order;
    pool.post(group, [&] { order.push_back(1); });
    pool.post(group, [&] { order.push_back(2); });
    pool.post(group, [&] { order.push_back(3); }, WorkPool::Place::First);
    pool.wait(group);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}
