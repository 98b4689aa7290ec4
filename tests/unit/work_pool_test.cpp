// The decoding workers: every job runs, a waiting thread runs its own queued
// jobs, jobs may wait for jobs they posted, and no more threads than asked.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "work_pool.h"

using namespace shardfall;

// Posts jobs to a WorkPool in groups and checks when, where and in what order they run. Jobs write
// to the tests' local variables by reference, so those must outlive the jobs, and most results are
// read only after wait() has returned for the group. Pools with no workers make the outcome
// predictable: their jobs stay queued until wait() or the pool's destructor runs them on the
// calling thread.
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
    // Runs the job still queued, so that the flag it sets can be checked.
    pool.wait(second);
    EXPECT_TRUE(secondRan);
}

TEST(WorkPool, JobsThatWaitForTheirOwnJobsFinishOnOneWorker) {
    // Each outer job posts inner jobs and waits for them: with one worker
    // busy with an outer job, its inner jobs must run on the waiting thread.
    WorkPool pool(1);
    WorkPool::Group outer;
    std::atomic<int> inner{0};
    // Owned by the test and not by the outer jobs, so every inner group lives until the wait for
    // the outer one is over.
    std::vector<std::unique_ptr<WorkPool::Group>> groups;
    for (int i = 0; i < 4; i++) groups.push_back(std::make_unique<WorkPool::Group>());
    for (int i = 0; i < 4; i++)
        pool.post(outer, [&, i] {
            // i is captured by value because the loop has moved on by the time the job runs.
            for (int k = 0; k < 3; k++) pool.post(*groups[static_cast<size_t>(i)], [&] { inner++; });
            pool.wait(*groups[static_cast<size_t>(i)]);
        });
    pool.wait(outer);
    EXPECT_EQ(inner, 12);
}

TEST(WorkPool, NeverMoreThreadsThanWorkersBesideTheWaitingOne) {
    WorkPool pool(3);
    WorkPool::Group group;
    std::mutex m;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 200; i++)
        pool.post(group, [&] {
            std::this_thread::yield();
            // The set is shared by all threads that run jobs and needs the lock.
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        });
    pool.wait(group);
    // The waiting thread may have run jobs too, and it is not a worker. Erasing an id that is not
    // in the set does nothing.
    threads.erase(std::this_thread::get_id());
    // An upper bound only, as a worker may never get a job.
    EXPECT_LE(threads.size(), 3u);
    EXPECT_EQ(pool.workers(), 3u);
}

TEST(WorkPool, CancelDropsWhatHasNotStarted) {
    // Without workers nothing can have started before the cancel.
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

TEST(WorkPool, AThrowingJobStillCountsAsDone) {
    WorkPool pool(1);
    WorkPool::Group group;
    pool.post(group, [] { throw std::runtime_error("lost"); });
    // That this returns is the test: the exception must neither reach the waiting thread nor leave
    // the job counted as open.
    pool.wait(group);
    SUCCEED();
}

TEST(WorkPool, GoingAwayRunsWhatIsQueued) {
    std::atomic<int> ran{0};
    // Like the counter, declared outside the block, because the queued jobs still need both while
    // the pool is destroyed.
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
    // Goes ahead of the two already queued, which keep their order.
    pool.post(group, [&] { order.push_back(3); }, WorkPool::Place::First);
    pool.wait(group);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}
