// The software interrupts behind int86(), one per service.
#pragma once
#include "machine/regs.h"

void int10_video(regs16& r);
void int16_keyboard(regs16& r);
void int33_mouse(regs16& r);
