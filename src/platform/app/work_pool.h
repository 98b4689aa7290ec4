// The decoding workers shared by everything that decodes at start-up:
// pictures, sounds and the pieces of a long sound. At most one thread a
// core, however many files there are, so that start-up never makes more
// threads than the machine can run at once. Once loading is done, `finish`
// ends them: the game itself runs on the loop's thread alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "logic/core/loaders.h"

namespace shardfall {

class WorkPool : public JobRunner {
public:
    // Jobs that are waited for together. A group must outlive its jobs
    // (wait for it before it goes).
    class Group {
    public:
        Group() = default;
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        friend class WorkPool;
        size_t pending = 0;  // queued or running; under the pool's mutex
    };

    // `workers` threads (OneACore(): as many as the machine has cores). With
    // none (0, or none to be had) every job runs in `wait`, on the waiting
    // thread, when its group is waited for.
    explicit WorkPool(size_t workers);
    static size_t OneACore();
    // What one job holds at most besides its result: a sound's decoder and
    // the chunks it decodes into, a picture's rows (bytes).
    static constexpr uint64_t kJobBytes = uint64_t{4} << 20;
    // At most `workers`, and under a limit on the process's address space
    // no more than an eighth of it in the workers' stacks and their jobs'
    // kJobBytes: a worker a core could otherwise take most of a small
    // limit before the first sound is decoded. From none (every job then
    // runs on the waiting thread) up.
    static size_t WithinAddressSpace(size_t workers);
    // The same for a given limit in bytes (none: no limit) and stack size.
    static size_t WithinAddressSpace(size_t workers, std::optional<uint64_t> limit, uint64_t stackBytes);
    // Runs what is still queued, then ends the threads.
    ~WorkPool() override;
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Where a job joins the queue: behind the others, or before them (for
    // the parts of a job that a worker is waiting for already).
    enum class Place { Last, First };
    // Queues `job` in `group`. A job should not throw: what it throws is
    // caught and lost, and the job counts as done.
    void post(Group& group, std::function<void()> job, Place place = Place::Last);
    // Returns once every job of `group` has run. A job of the group that no
    // worker has taken yet runs right here, on the waiting thread, so a job
    // may wait for jobs it posted itself, and a thread that waits for one
    // result does not sit idle while it is still queued.
    void wait(Group& group);
    // The same, but gives up after `limit`: false when the group's jobs have
    // not all run by then.
    bool waitFor(Group& group, std::chrono::nanoseconds limit);
    // Drops the jobs of `group` that no worker has taken yet, and waits for
    // those that run.
    void cancel(Group& group);
    // Runs what is still queued and ends the threads. The pool goes on
    // without workers: a job posted from now on runs when it is waited for.
    void finish();
    size_t workers() const { return threads_.size(); }

    // Start-up's view: one job, in a group of its own.
    std::unique_ptr<Job> start(std::function<void()> job) override;

private:
    struct Job {
        Group* group;
        std::function<void()> run;
    };
    void work();
    // `wait` and `waitFor`: without a deadline, until the group is done.
    bool waitUntil(Group& group, std::optional<std::chrono::steady_clock::time_point> deadline);
    void runJob(Job& job, std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable queued_;  // a job was queued, or the pool stops
    std::condition_variable done_;    // a job has run
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace shardfall
