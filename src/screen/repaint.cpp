// The installed painter of the editing screen.
#include "screen/repaint.h"

#include "system/fatal.h"

namespace {

mainscreenpainter painter = nullptr;

}  // namespace

void install_mainscreen_painter(mainscreenpainter p) { painter = p; }

void repaintmainscreen() {
    if (painter == nullptr)
        machine_fatal("repaintmainscreen: no painter of the main screen is installed");
    painter();
}
