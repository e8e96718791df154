// Tells when the program waits for input. At every interrupt window the host
// asks whether anything new happened since the last one: input delivered, or
// a picture on the screen that was not there before. The program waits when
// many windows in a row bring nothing new.
//
// "New" is judged on what is shown, not on every write: a loop that hides the
// cursor, plots the same pixels and shows the cursor again flips the screen
// between a few known pictures and is waiting all the same.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

class IdleDetector {
public:
    // Called once per window; returns how many windows in a row, this one
    // included, brought nothing new.
    uint32_t observe();
    // The host delivered input in this window: the program has work again.
    void input_delivered();
    uint32_t quiet() const { return quiet_; }

private:
    static constexpr size_t SEEN = 8;  // pictures remembered since the last input
    bool seen_before(uint64_t hash);

    uint64_t last_generation_ = ~uint64_t(0);
    uint32_t quiet_ = 0;
    std::array<uint64_t, SEEN> seen_{};
    size_t seen_count_ = 0;
    size_t seen_next_ = 0;
};

// A hash of what the adapter shows: the shown rows of the four planes, the
// attribute palette and the DAC.
uint64_t shown_screen_hash();
