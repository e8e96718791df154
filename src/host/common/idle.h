// The one rule by which every host tells that the program waits for input,
// and the picture a host shows, kept up to date at no more cost than what
// changed.
//
// The program waits when it polls an input source (host_backend::poll) and gets
// nothing new: no input delivered since the last poll, and no picture on the
// screen that was not there at a poll since the last input. "Not new" is
// judged on what is shown: a loop that hides the cursor, plots the pixels it
// plotted before and shows the cursor again comes back to a known picture at
// every poll and waits all the same. A few such polls can be part of work
// (dispatch reads the pointer before it runs a handler), so a wait is
// WAIT_POLLS of them in a row. Plain windows (sti) never count.
//
// Use: call poll() at every host_backend::poll; at a wait, deliver input (then call
// input_delivered()), present a new picture (shown_frame, below), or sleep.
// Never sleep or present in host_backend::window; a host with nothing to do there
// turns those calls off (hears_plain_windows_). Checks cost O(1): the
// adapter keeps the identity of its picture (vga_shown_hash).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/vga.h"

class wait_rule {
public:
    static constexpr uint32_t WAIT_POLLS = 8;

    // At every poll: true when the program waits at this one.
    bool poll();
    // The host delivered input: the program has work again.
    void input_delivered();
    // Polls in a row, the last one included, that brought nothing new.
    uint32_t quiet() const { return quiet_; }

private:
    static constexpr size_t SEEN = 8;  // pictures remembered since the last input
    bool seen_before(uint64_t hash);   // remembers it when not

    bool input_ = true;
    uint32_t quiet_ = 0;
    std::array<uint64_t, SEEN> seen_{};
    size_t seen_count_ = 0;
    size_t seen_next_ = 0;
};

// The shown picture, 640 pixels to a row in the order the host asks for
// (0x00RRGGBB words by default), for a host to present. A host keeps one:
// it takes the adapter's changed rows.
class shown_frame {
public:
    explicit shown_frame(vga_pixel_order order = vga_pixel_order::xrgb) : order_(order) {}
    // Whether the adapter shows a picture other than the one last converted.
    bool is_new() const { return rows_ != vga_shown_rows() || hash_ != vga_shown_hash(); }
    // Converts the rows that changed since the last update (all of them
    // after a mode change or a colour change) and returns them; empty when
    // none did. A row drawn over and put back as it was (under a pointer
    // hidden and shown again, a label cleared and written again) is no
    // change.
    vga_row_set update();
    // The rows the adapter marked before the last update left out those
    // put back as they were.
    const vga_row_set& marked() const { return marked_; }
    const uint32_t* pixels() const { return rgb_.data(); }
    int rows() const { return rows_ < 0 ? 0 : rows_; }

private:
    // The rows of marked that show other plane bytes than at the last
    // update; keeps the new bytes.
    vga_row_set rows_that_differ(const vga_row_set& marked);

    vga_pixel_order order_;
    std::vector<uint32_t> rgb_;
    std::vector<uint8_t> planes_;  // the four planes' bytes of each row, as last converted
    uint32_t colours_[16] = {};    // what each index showed then
    vga_row_set marked_;
    int rows_ = -1;
    uint64_t hash_ = 0;
};
