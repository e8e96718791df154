// The seam through which a box, a prompt or a load repaints the editing
// screen: the shell installs the painter at start-up (as a host is
// installed), and every caller below it asks for the repaint by name.
#pragma once

using mainscreenpainter = void (*)();

// The painter repaintmainscreen calls from now on; null removes it.
void install_mainscreen_painter(mainscreenpainter p);

// The editing screen drawn again after a box or a load covered it. With no
// painter installed the program stops with a message: nothing draws wrong.
void repaintmainscreen();
