// The keyboard BIOS's type-ahead buffer and interrupt 16h.
#include "machine/keyboard.h"

#include "machine/irq.h"
#include "machine/services.h"
#include "system/fatal.h"

namespace {

// A ring of 16 slots; one always stays free so that head == tail means empty.
constexpr int SLOTS = 16;
uint16_t ring[SLOTS];
int head = 0, tail = 0;

bool empty() { return head == tail; }

// The BIOS enables interrupts while it works and gives the caller's flag
// back. Both of its calls ask for input: they are polls.
struct interrupts_on {
    bool was = irq_enabled();
    interrupts_on() {
        if (!was)
            sti();
        irq_poll();
    }
    ~interrupts_on() {
        if (!was)
            cli();
    }
};

}  // namespace

bool kbd_push(uint16_t code) {
    const int next = (tail + 1) % SLOTS;
    if (next == head)
        return false;
    ring[tail] = code;
    tail = next;
    return true;
}

int kbd_waiting() { return (tail - head + SLOTS) % SLOTS; }

void kbd_clear() { head = tail = 0; }

void int16_keyboard(regs16& r) {
    switch (r.ah()) {
    case 0x00: {  // wait for a key and take it
        interrupts_on on;
        while (empty()) {
            // changed[no-endless-key-wait]: stop, said, instead of a hang
            // Nothing could ever arrive: waiting would hang the program.
            if (!irq_window_can_open())
                machine_fatal("keyboard BIOS: waiting for a key that nothing can deliver");
            irq_poll();
        }
        r.ax = ring[head];
        head = (head + 1) % SLOTS;
        return;
    }
    case 0x01: {  // is a key waiting? (zero flag set when none)
        interrupts_on on;
        r.zf = empty();
        if (!r.zf)
            r.ax = ring[head];
        return;
    }
    default: machine_fatal("keyboard BIOS: function %02Xh is not emulated", r.ah());
    }
}
