// The desktop's writer: one worker thread writes the files handed over, in
// order, while the game goes on.
#include "save_writer.h"

#include <algorithm>

#include "engine/system/thread.h"
#include "save_stream.h"

namespace glint {

SaveWriter::~SaveWriter() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

// The worker starts with the first file: a run that writes none (the tools,
// a game that keeps nothing) has no thread for it.
void SaveWriter::write(std::string path, std::vector<uint8_t> bytes, bool backups) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!worker_.joinable())
            worker_ = startThread([this] { run(); });
        outcomes_[path] = WriteOutcome::Pending;
        Job* waiting = nullptr;
        for (Job& job : pending_)
            if (job.path == path)
                waiting = &job;
        if (waiting) {
            waiting->bytes = std::move(bytes);
            waiting->backups = backups;
        } else {
            pending_.push_back({std::move(path), std::move(bytes), backups});
        }
    }
    changed_.notify_all();
}

void SaveWriter::finish() {
    std::unique_lock<std::mutex> hold(lock_);
    if (std::this_thread::get_id() == workerId_)
        return;
    changed_.wait(hold, [this] { return pending_.empty() && !writing_; });
}

void SaveWriter::run() {
    std::unique_lock<std::mutex> hold(lock_);
    workerId_ = std::this_thread::get_id();
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty())
            return; // stopping, and nothing is left to write
        Job job = std::move(pending_.front());
        pending_.pop_front();
        writing_ = true;
        hold.unlock();
        bool written = writePlayerFile(job.path, job.bytes, job.backups);
        hold.lock();
        writing_ = false;
        // A newer content handed over meanwhile decides the outcome.
        if (std::none_of(pending_.begin(), pending_.end(), [&](const Job& next) { return next.path == job.path; }))
            outcomes_[job.path] = written ? WriteOutcome::Written : WriteOutcome::Refused;
        changed_.notify_all();
    }
}

WriteOutcome SaveWriter::outcome(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = outcomes_.find(path);
    return found == outcomes_.end() ? WriteOutcome::Unknown : found->second;
}

} // namespace glint
