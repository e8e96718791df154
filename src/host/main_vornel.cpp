// vornel FILE.CRP: the editor in a window on the desktop.
#include "host/sdl/sdlhost.h"
#include "machine/host.h"
#include "shell/vornel.h"

int main(int argc, char** argv) {
    sdl_host host;
    host_install(&host);
    const int status = vornel_main(argc, argv);
    host_install(nullptr);
    return status;
}
