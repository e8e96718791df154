#include "host/common/idle.h"

#include <cstring>

bool wait_rule::seen_before(uint64_t hash) {
    for (size_t i = 0; i < seen_count_; ++i)
        if (seen_[i] == hash)
            return true;
    seen_[seen_next_] = hash;
    seen_next_ = (seen_next_ + 1) % SEEN;
    if (seen_count_ < SEEN)
        ++seen_count_;
    return false;
}

bool wait_rule::poll() {
    const bool known = seen_before(vga_shown_hash());
    if (input_ || !known) {
        input_ = false;
        quiet_ = 0;  // the program has something to look at
        return false;
    }
    if (quiet_ < UINT32_MAX)
        ++quiet_;
    return quiet_ >= WAIT_POLLS;
}

void wait_rule::input_delivered() {
    input_ = true;
    quiet_ = 0;
    seen_count_ = 0;
    seen_next_ = 0;
}

vga_row_set shown_frame::rows_that_differ(const vga_row_set& marked) {
    constexpr size_t ROW_BYTES = 80;
    vga_row_set differ;
    marked.for_each_span([&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* kept = &planes_[size_t(y) * 4 * ROW_BYTES];
            bool same = true;
            for (int p = 0; p < 4; ++p) {
                const uint8_t* now = &vga.planes[p][size_t(y) * ROW_BYTES];
                if (std::memcmp(kept + p * ROW_BYTES, now, ROW_BYTES) != 0) {
                    std::memcpy(kept + p * ROW_BYTES, now, ROW_BYTES);
                    same = false;
                }
            }
            if (!same)
                differ.add(y);
        }
    });
    return differ;
}

vga_row_set shown_frame::update() {
    const int rows = vga_shown_rows();
    vga_row_set changed = vga_take_changed_rows();
    marked_ = changed;
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = vga_index_rgb(i);
    const bool same_colours = std::memcmp(colours, colours_, sizeof colours) == 0;
    std::memcpy(colours_, colours, sizeof colours);
    if (rows != rows_) {
        rows_ = rows;
        const size_t n = size_t(rows > 0 ? rows : 1);
        rgb_.assign(640 * n, 0);
        planes_.assign(320 * n, 0);
        changed.add_range(0, rows);
        rows_that_differ(changed);  // takes in every row's bytes
    } else if (same_colours) {
        changed = rows_that_differ(changed);
    } else {
        rows_that_differ(changed);  // a new colour: every marked row shows it
    }
    vga_render_rows(rgb_.data(), changed, order_);
    hash_ = vga_shown_hash();
    return changed;
}
