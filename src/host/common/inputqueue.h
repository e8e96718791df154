// Input from the desktop or the page on its way to the machine, in the order
// it came. A press, a release or a key goes in only when the program waits,
// one per wait, so that each is answered before the next: a quick click made
// while the editor repaints would otherwise arrive already released. Moves go
// in at any time; moves nothing has seen yet are one move.
#pragma once
#include <cstdint>
#include <deque>

#include "machine/mousedrv.h"

class input_queue {
public:
    // Should the program never settle, a press, a release or a key goes in
    // anyway this long after it could first have gone in.
    static constexpr uint64_t ANSWER_MAX_MS = 3000;

    void move(int sx, int sy);  // a screen pixel
    void button(mouse_button b, bool down);
    void key(uint16_t code);
    bool empty() const { return pending_.empty(); }
    void clear();

    // Delivers to the mouse driver and the key buffer what may go in now;
    // `waiting`: the program waits for input. Returns whether anything went in.
    bool deliver(uint64_t now_ms, bool waiting);

private:
    struct input {
        enum kinds { MOVE, BUTTON, KEY } kind;
        int x = 0, y = 0;
        mouse_button button = MOUSE_LEFT;
        bool down = false;
        uint16_t code = 0;
    };
    std::deque<input> pending_;
    uint64_t waiting_since_ms_ = 0;  // when the front press, release or key could first go in
};
