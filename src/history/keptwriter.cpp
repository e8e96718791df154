/*
 * Carries out jobs that write or remove recovery data and collects a result for each one it runs.
 * With threads, one writer holds a single waiting job, a worker loop and the results, all guarded
 * by m_; under Emscripten the post itself runs the job. Jobs are numbered outside that lock, so
 * all posts must come from one thread.
 */
#include "history/keptwriter.h"

#include <utility>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#endif

namespace {

keptdone run(const keptjob& job) {
    keptdone d;
    d.what = job.what;
    d.key = job.key;
    d.seq = job.seq;
    if (job.what == keptjob::WRITE) {
        d.ok = recovery_write(job.key, job.state, job.when, &d.why, job.head);
        d.state = job.state;
    } else {
        recovery_remove(job.key, job.head.editor);
        d.ok = true;
    }
    return d;
}

uint64_t last_seq = 0;

#ifdef __EMSCRIPTEN__

std::vector<keptdone> done;

#else

// The thread starts with the first job and ends with the program, after the
// job it is doing (the keeper finishes every job before the editor ends).
class writer {
public:
    ~writer() {
        {
            std::lock_guard<std::mutex> hold(m_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    void post(keptjob job) {
        {
            std::lock_guard<std::mutex> hold(m_);
            // Overwrites a job not yet begun, which then leaves no result: with 1 running, posting
            // 2 and then 3 yields results 1 and 3.
            waiting_ = std::move(job);
            if (!thread_.joinable())
                thread_ = std::thread([this] { loop(); });
        }
        wake_.notify_all();
    }
    bool busy() {
        std::lock_guard<std::mutex> hold(m_);
        return waiting_ || running_;
    }
    std::vector<keptdone> take() {
        std::lock_guard<std::mutex> hold(m_);
        return std::exchange(done_, {});
    }
    void finish() {
        std::unique_lock<std::mutex> hold(m_);
        idle_.wait(hold, [this] { return !waiting_ && !running_; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> hold(m_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || waiting_; });
            if (!waiting_)
                return;  // stopped with nothing left
            const keptjob job = std::move(*waiting_);
            // A moved-from optional still holds a value; without the reset the loop would run the
            // emptied job again.
            waiting_.reset();
            // Set under the same lock that empties the slot, so busy and finish never see a gap
            // between the two.
            running_ = true;
            // The disk work runs unlocked, so post, busy and take need not wait for it.
            hold.unlock();
            keptdone d = run(job);
            hold.lock();
            // Stored before running_ falls, under one lock, so whoever finish lets go finds the
            // result with take.
            done_.push_back(std::move(d));
            running_ = false;
            idle_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::optional<keptjob> waiting_;
    bool running_ = false;
    bool stop_ = false;
    std::vector<keptdone> done_;
    std::thread thread_;
};

writer the_writer;

#endif

}  // namespace

#ifdef __EMSCRIPTEN__

bool keptwriter_threaded() { return false; }
uint64_t keptwriter_post(keptjob job) {
    job.seq = ++last_seq;
    done.push_back(run(job));
    return job.seq;
}
bool keptwriter_busy() { return false; }
std::vector<keptdone> keptwriter_take() { return std::exchange(done, {}); }
void keptwriter_finish() {}

#else

bool keptwriter_threaded() { return true; }
uint64_t keptwriter_post(keptjob job) {
    job.seq = ++last_seq;
    const uint64_t seq = job.seq;
    the_writer.post(std::move(job));
    return seq;
}
bool keptwriter_busy() { return the_writer.busy(); }
std::vector<keptdone> keptwriter_take() { return the_writer.take(); }
void keptwriter_finish() { the_writer.finish(); }

#endif
