// The mouse module: the driver's event handler, the event queue it fills,
// and the hide/show switch of the cursor sprite.
#pragma once
#include <cstdint>
#include "machine/irq.h"
#include "machine/regs.h"

// Written by the handler at interrupt time; reading them opens a window.
extern shared<uint16_t> mousex, mousey;  // always even
extern shared<uint16_t> mousebtnstate;   // bit 0 left, 1 right, 2 middle
extern uint16_t mousecondition;
extern uint16_t mousedata[12];

extern uint8_t mouselock;       // 0 cursor shown, 1 hidden
extern uint8_t mouseinstalled;  // set by start-up once the driver is hooked

constexpr int EVENTQ_SLOTS = 8;
// Condition bits of a queue entry (word 1), as the mouse driver reports them.
constexpr uint16_t LEFT_PRESSED = 0x02, LEFT_RELEASED = 0x04;
constexpr uint16_t RIGHT_PRESSED = 0x08, RIGHT_RELEASED = 0x10;
extern uint16_t eventq[EVENTQ_SLOTS][16];
extern shared<uint16_t> eventcounter;  // producer: written by the handler only
extern uint16_t eventoutctr;           // consumer: written by doevent and dropqueuedevents only

// Forgets every queued mouse event: a click that closed one of our boxes is
// taken by the box and must not reach what lay under it.
void dropqueuedevents();
// doevent's hold on the entry it hands out: a drop asked for by the handler
// it runs takes effect once eventq_step has stepped past that entry.
void eventq_hold();
void eventq_step();
// A box that takes its own click: the mark is taken when it appears, and
// once it is closed the events queued since are dropped. Events queued
// before the box stay and are dispatched after it, in turn.
uint16_t eventq_mark();
void eventq_drop_since(uint16_t mark);
// Takes one condition out of the queue, leaving the rest of its entry and
// every other entry to be dispatched: from the newest entry that has it
// (from = -1), or from the oldest at slot `from` or after it. Returns the
// slot it was taken from, or -1 when no waiting entry has it.
int eventq_take_condition(uint16_t bit, int from);

void setmouseint();
void clrmouseint();
void domouseint(const regs16& r);
void killmouse();
void freemouse();
