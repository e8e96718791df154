#include "host/common/idle.h"

bool WaitRule::seen_before(uint64_t hash)
{
    for (size_t i = 0; i < seen_count_; ++i)
        if (seen_[i] == hash)
            return true;
    seen_[seen_next_] = hash;
    seen_next_ = (seen_next_ + 1) % SEEN;
    if (seen_count_ < SEEN)
        ++seen_count_;
    return false;
}

bool WaitRule::poll()
{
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

void WaitRule::input_delivered()
{
    input_ = true;
    quiet_ = 0;
    seen_count_ = 0;
    seen_next_ = 0;
}

vga_row_set ShownFrame::update()
{
    const int rows = vga_shown_rows();
    vga_row_set changed = vga_take_changed_rows();
    if (rows != rows_) {
        rows_ = rows;
        rgb_.assign(size_t(640) * size_t(rows > 0 ? rows : 1), 0);
        changed.add_range(0, rows);
    }
    vga_render_rows(rgb_.data(), changed, order_);
    hash_ = vga_shown_hash();
    return changed;
}
