// Hot boxes, the controls of the editing screen, and the dispatch of mouse
// events to them.
#pragma once
#include <cstdint>

using hboxhandler = int16_t (*)(int16_t xloc, int16_t yloc, int16_t xsize, int16_t ysize,
                                int16_t idnum);

struct hotboxes {
    int16_t type;
    int16_t xloc, yloc, xsize, ysize;
    hboxhandler hboxmaint;
    uint16_t bgvalue;
    uint16_t divisor;
};

constexpr int HBOX_SLOTS = 64;
extern hotboxes hboxlist[HBOX_SLOTS];
extern int8_t numhotsdefined;

// Hot-box types that the refresh routines pick rows by.
constexpr int16_t HB_BARGRAPH = 4;
constexpr int16_t HB_TOGGLE = 18;

int16_t doevent();
// Forgets every queued mouse event; not while one is being dispatched.
void dropqueuedevents();
// A box that takes its own click: the mark is taken when it appears, and
// once it is closed the events queued since are dropped. Events queued
// before the box stay and are dispatched after it, in turn.
uint16_t eventqmark();
void dropeventssince(uint16_t mark);
