// Kept changes reach the disk off the editor's thread: a write waits for the
// disk (the file's and its folder's sync), and input must never wait for
// that. One job at a time, in the order posted; a job posted while another
// waits to begin replaces it (only the newest state, or its removal,
// matters). The page has no threads: there a job is done at once, on the
// caller's thread, and the keeper posts it at the editor's next idle pass.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "history/keptfiles.h"

struct keptjob {
    enum kind { WRITE, REMOVE } what = WRITE;
    std::string key;
    statebytes state;  // to write
    std::time_t when = 0;
    keptheader head;
    uint64_t seq = 0;  // given by keptwriter_post
};

struct keptdone {
    keptjob::kind what = keptjob::WRITE;
    std::string key;
    statebytes state;  // what was written
    uint64_t seq = 0;
    bool ok = false;
    std::string why;  // when not ok
};

// Whether jobs run on a thread of their own.
bool keptwriter_threaded();
// Queues the job; its number in the order of posting.
uint64_t keptwriter_post(keptjob job);
// A job waits or runs.
bool keptwriter_busy();
// The jobs done since the last call, in order.
std::vector<keptdone> keptwriter_take();
// Waits until every job posted is done.
void keptwriter_finish();
