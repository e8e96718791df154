#include "history/edithistory.h"

#include <algorithm>

namespace {

// A delta is a list of runs: a 16-bit little-endian count of bytes that stay,
// a 16-bit count of bytes that change, then those bytes XOR-ed between before
// and after. XOR makes one delta serve undo and redo alike.
constexpr size_t RUN_MAX = 0xFFFF;

void put16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

size_t get16(const uint8_t* p) { return size_t(p[0]) | size_t(p[1]) << 8; }

}  // namespace

edithistory::delta edithistory::pack(const statebytes& before, const statebytes& after) {
    delta out;
    const size_t n = std::min(before.size(), after.size());
    size_t i = 0;
    while (i < n) {
        size_t same = 0;
        while (i + same < n && same < RUN_MAX && before[i + same] == after[i + same])
            ++same;
        if (i + same == n)
            break;  // nothing changes to the end
        i += same;
        // A change ends where two bytes in a row stay: one equal byte costs
        // less inside a run than the four bytes of a new run's header.
        size_t len = 0;
        while (i + len < n && len < RUN_MAX &&
               (before[i + len] != after[i + len] || (i + len + 1 < n && before[i + len + 1] != after[i + len + 1])))
            ++len;
        put16(out, same);
        put16(out, len);
        for (size_t k = 0; k < len; ++k)
            out.push_back(uint8_t(before[i + k] ^ after[i + k]));
        i += len;
    }
    return out;
}

void edithistory::apply(const delta& d, statebytes& state) {
    size_t at = 0;
    for (size_t p = 0; p + 4 <= d.size();) {
        at += get16(&d[p]);
        const size_t len = get16(&d[p + 2]);
        p += 4;
        for (size_t k = 0; k < len && at < state.size(); ++k)
            state[at++] ^= d[p + k];
        p += len;
    }
}

void edithistory::clear() {
    done_.clear();
    undone_.clear();
    bytes_ = 0;
}

void edithistory::drop_oldest() {
    bytes_ -= done_.front().size();
    done_.pop_front();
}

void edithistory::push(const statebytes& before, const statebytes& after) {
    for (const delta& d : undone_)
        bytes_ -= d.size();
    undone_.clear();
    done_.push_back(pack(before, after));
    bytes_ += done_.back().size();
    while (done_.size() > MAX_CHANGES || (bytes_ > MAX_BYTES && done_.size() > 1))
        drop_oldest();
}

bool edithistory::undo(statebytes& now) {
    if (done_.empty())
        return false;
    apply(done_.back(), now);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool edithistory::redo(statebytes& now) {
    if (undone_.empty())
        return false;
    apply(undone_.back(), now);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}
