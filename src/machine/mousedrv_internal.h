// Shared between the mouse driver and the interrupt windows only.
#pragma once

// Calls the handler for what arrived while it could not run (interrupts
// off, or the handler itself running); irq_window() does this first.
void mousedrv_deliver_pending();
