// The mouse driver of the machine stand-in, reached through int86(0x33).
// Functions 0 (reset, which also removes the handler), 4 (position),
// 7 and 8 (ranges, which clamp what the driver reports) and 0Ch (event
// handler with event mask). The host moves the hardware through the calls
// below, from inside an interrupt window: each call that changes something
// makes one handler call (when the event mask asks for it). A change made
// while interrupts are off, or while the handler runs, waits for the next
// window and is then reported in one call with the condition bits merged.
// Mickeys: 8 per 8 pixels across, 16 per 8 pixels down, 16-bit counts that
// wrap around.
#pragma once
#include <cstdint>

enum mouse_button { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2 };

// The pointer moved to screen pixel (x, y); the driver clamps it to its range.
void mousedrv_move_to(int x, int y);
// A button went down or up.
void mousedrv_button(mouse_button b, bool down);

// What the driver reports now (for hosts and tests).
int mousedrv_x();
int mousedrv_y();
uint16_t mousedrv_buttons();
bool mousedrv_has_handler();
