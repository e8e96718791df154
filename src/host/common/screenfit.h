// Where the 640-pixel-wide screen goes in a window, and back from a window
// point to a screen pixel. Kept apart from SDL so it can be checked alone.
#pragma once

struct fit_rect {
    int x, y, w, h;
};

// The largest whole scale (at least 1) at which a screen of sw x sh fits
// in an area of aw x ah.
int whole_scale_to_fit(int sw, int sh, int aw, int ah);

// The screen placed in a drawable of dw x dh, centred: at a whole scale when
// one fits, else shrunk to fit keeping its shape.
fit_rect present_rect(int sw, int sh, int dw, int dh);

// A point of the drawable to the screen pixel under it, clamped to the screen.
void drawable_to_screen(const fit_rect& r, int sw, int sh, double px, double py, int* sx, int* sy);
