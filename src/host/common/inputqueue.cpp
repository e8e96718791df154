#include "host/common/inputqueue.h"

#include "machine/keyboard.h"

void input_queue::move(int sx, int sy) {
    if (!pending_.empty() && pending_.back().kind == input::MOVE) {
        pending_.back().x = sx;
        pending_.back().y = sy;
        return;
    }
    input in{input::MOVE};
    in.x = sx;
    in.y = sy;
    pending_.push_back(in);
}

void input_queue::button(mouse_button b, bool down) {
    input in{input::BUTTON};
    in.button = b;
    in.down = down;
    pending_.push_back(in);
}

void input_queue::key(uint16_t code) {
    input in{input::KEY};
    in.code = code;
    pending_.push_back(in);
}

void input_queue::clear() {
    pending_.clear();
    waiting_since_ms_ = 0;
}

// changed[input-at-waits]: a press, release or key only at a wait, one per wait
bool input_queue::deliver(uint64_t now_ms, bool waiting) {
    bool delivered = false, answered_one = false;
    while (!pending_.empty() && !answered_one) {
        const input in = pending_.front();
        if (in.kind != input::MOVE) {
            if (waiting_since_ms_ == 0)
                waiting_since_ms_ = now_ms;
            if (!waiting && now_ms - waiting_since_ms_ < ANSWER_MAX_MS)
                break;
            waiting_since_ms_ = 0;
            answered_one = true;
        }
        pending_.pop_front();
        switch (in.kind) {
        case input::MOVE: mousedrv_move_to(in.x, in.y); break;
        case input::BUTTON: mousedrv_button(in.button, in.down); break;
        case input::KEY: kbd_push(in.code); break;  // a full buffer loses the key, as the BIOS does
        }
        delivered = true;
    }
    return delivered;
}
