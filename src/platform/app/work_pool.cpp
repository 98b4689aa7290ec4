/*
 * Runs jobs from one queue on a fixed set of threads, with waiting threads lending a hand. Posting
 * counts a job in its group's pending; a worker, a waiter for that group or finish then takes it
 * off the queue and hands it to runJob, which lowers the count and wakes the waiters. The queue,
 * the counts and stopping_ are shared under mutex_, which is released while a job runs.
 */
#include "platform/app/work_pool.h"

#include <algorithm>
#include <system_error>

#include "platform/app/address_space.h"

namespace shardfall {

// hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
size_t WorkPool::OneACore() { return std::max(1u, std::thread::hardware_concurrency()); }

size_t WorkPool::WithinAddressSpace(size_t workers) {
    return WithinAddressSpace(workers, AddressSpaceLimit(), ThreadStackBytes());
}

size_t WorkPool::WithinAddressSpace(size_t workers, std::optional<uint64_t> limit, uint64_t stackBytes) {
    if (!limit) return workers;
    // With a limit of 1 GiB and 8 MiB stacks, 128 MiB / 12 MiB allows at most 10 workers.
    return static_cast<size_t>(std::min<uint64_t>(workers, *limit / 8 / (stackBytes + kJobBytes)));
}

WorkPool::WorkPool(size_t workers) {
    threads_.reserve(workers);
    for (size_t i = 0; i < workers; i++) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; waiting threads run the rest
        }
    }
}

WorkPool::~WorkPool() { finish(); }

void WorkPool::finish() {
    {
        std::unique_lock lock(mutex_);
        // runJob releases the lock, so the queue is looked at afresh each round: a running job may
        // have posted more.
        while (!queue_.empty()) {
            Job job = std::move(queue_.front());
            queue_.pop_front();
            runJob(job, lock);
        }
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();  // on without workers: only they read stopping_
}

namespace {

class PoolJob : public JobRunner::Job {
public:
    PoolJob(WorkPool& pool, std::function<void()> run) : pool_(pool) { pool_.post(group_, std::move(run)); }
    // The queued job points at group_, so the destructor returns only once the job has been
    // dropped or has run.
    ~PoolJob() override { pool_.cancel(group_); }
    void wait() override { pool_.wait(group_); }

private:
    WorkPool& pool_;
    WorkPool::Group group_;
};

}  // namespace

std::unique_ptr<JobRunner::Job> WorkPool::start(std::function<void()> job) {
    return std::make_unique<PoolJob>(*this, std::move(job));
}

void WorkPool::post(Group& group, std::function<void()> job, Place place) {
    {
        std::lock_guard lock(mutex_);
        group.pending++;
        if (place == Place::First) queue_.push_front(Job{&group, std::move(job)});
        else queue_.push_back(Job{&group, std::move(job)});
    }
    queued_.notify_one();
}

// Runs `job` without the lock and counts it done.
void WorkPool::runJob(Job& job, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    try {
        job.run();
    } catch (...) {
    }
    job.run = nullptr;  // what the job holds goes before it counts as done
    lock.lock();
    job.group->pending--;
    // Waiters for different groups share done_, so all are woken and each checks its own count.
    done_.notify_all();
}

void WorkPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        runJob(job, lock);
    }
}

void WorkPool::wait(Group& group) { (void)waitUntil(group, std::nullopt); }

bool WorkPool::waitFor(Group& group, std::chrono::nanoseconds limit) {
    return waitUntil(group, std::chrono::steady_clock::now() + limit);
}

bool WorkPool::waitUntil(Group& group, std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    while (group.pending > 0) {
        // Only this group's jobs are taken, so a waiter is not held up by running another group's
        // work.
        auto mine = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.group == &group; });
        if (mine != queue_.end()) {
            Job job = std::move(*mine);
            queue_.erase(mine);
            runJob(job, lock);
        } else if (!deadline) {
            done_.wait(lock);
        } else if (done_.wait_until(lock, *deadline) == std::cv_status::timeout) {
            // The last job may have finished just as the time ran out, so the count decides.
            return group.pending == 0;
        }
    }
    return true;
}

void WorkPool::cancel(Group& group) {
    std::unique_lock lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->group != &group) {
            ++it;
            continue;
        }
        it = queue_.erase(it);
        // A dropped job never reaches runJob, so it is counted off here.
        group.pending--;
    }
    done_.wait(lock, [&] { return group.pending == 0; });
}

}  // namespace shardfall
