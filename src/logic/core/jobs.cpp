// Start-up's jobs without threads: each runs when it is waited for.
#include "logic/core/loaders.h"

namespace shardfall {

namespace {

class InPlaceJob : public JobRunner::Job {
public:
    explicit InPlaceJob(std::function<void()> run) : run_(std::move(run)) {}
    void wait() override {
        if (!run_) return;
        auto run = std::move(run_);
        run_ = nullptr;
        run();
    }

private:
    std::function<void()> run_;  // empty once it has run
};

}  // namespace

std::unique_ptr<JobRunner::Job> InPlaceJobs::start(std::function<void()> job) {
    return std::make_unique<InPlaceJob>(std::move(job));
}

}  // namespace shardfall
