// Player files written behind the game. The main thread builds a file's
// bytes (the save stream) and hands them over; one worker writes, flushes
// and renames them in the order they were handed over, so that a save never
// holds a frame while the disk catches up. Whatever reads, removes or sets
// aside a player file first waits for the writes handed over before. A page
// has no thread for the worker: there each file is written at once
// (save_writer_web.cpp).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glint {

// What became of the latest content handed over for a file.
enum class WriteOutcome {
    Unknown, // nothing was handed over for it
    Pending, // waiting or being written
    Written, // on disk
    Refused, // the disk refused it (logged); the previous file stays
};

class SaveWriter {
public:
    SaveWriter();
    // Writes what is still pending, then stops the worker (started with the
    // first write).
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Queues path's new content (with backups, as SaveStream::commit keeps
    // them). A write of the same path still waiting takes the new content
    // in its place in the order: only a file's latest state matters.
    void write(std::string path, std::vector<uint8_t> bytes, bool backups);
    // Returns once every write handed over before is done (written, or
    // failed and logged). On the worker itself it returns at once.
    void finish();
    // The outcome of path's latest write, for the main thread to tell the
    // game once its save is on disk, or that it never will be.
    WriteOutcome outcome(const std::string& path);

    // The writer SaveStream::commit hands files to; with none, files are
    // written at once on the calling thread (the tools). The application
    // installs its own for the whole process.
    static SaveWriter* active();
    static void setActive(SaveWriter* writer);

private:
    struct Job {
        std::string path;
        std::vector<uint8_t> bytes;
        bool backups = false;
    };
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Job> pending_;
    std::map<std::string, WriteOutcome> outcomes_;
    bool writing_ = false; // a job taken from pending_ is being written
    bool stopping_ = false;
    std::thread::id workerId_;
    std::thread worker_;
};

// Waits for the active writer: before a player file is read, removed or
// set aside. Does nothing without one.
void finishPlayerFileWrites();
// Removes a player file once the writes handed over before are done, so
// that a write still waiting cannot bring it back. False when nothing was
// removed.
bool removePlayerFile(const std::string& path);

} // namespace glint
