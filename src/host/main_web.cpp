// The editor in a web page: runs as `vornel new.crp` in the page's folder,
// or on the crop the user opens while the title screen shows.
#include <emscripten.h>

#include <cstring>

#include "host/common/keycodes.h"
#include "host/common/screenfit.h"
#include "host/web/webhost.h"
#include "host/web/webpage.h"
#include "platform/host.h"
#include "shell/vornel.h"

namespace {

WebHost host;
// The command line's file name. The editor reads it once the title screen
// is left, so a crop opened before that is the one it starts on.
char start_name[256] = "new.crp";

}  // namespace

extern "C" {

// changed[web-start-crop]: the page has no command line
// The page opened a file into the folder: returns 1 when the editor will
// start on it, 0 when the title screen is gone (Load names it then).
EMSCRIPTEN_KEEPALIVE int vornel_open_at_start(const char* name)
{
    if (host.title_left() || !name || std::strlen(name) >= sizeof start_name || std::strchr(name, '/'))
        return 0;
    std::strcpy(start_name, name);
    return 1;
}

// The BIOS code of a key the page heard (KeyboardEvent.key), 0 for none.
EMSCRIPTEN_KEEPALIVE int vornel_key_code(const char* key, int ctrl_alt_or_meta)
{
    return key ? bios_key_for_dom_key(key, ctrl_alt_or_meta != 0) : 0;
}

// The whole scale at which a screen of `rows` rows fits aw x ah device pixels.
EMSCRIPTEN_KEEPALIVE int vornel_scale_to_fit(int rows, int aw, int ah)
{
    return whole_scale_to_fit(640, rows, aw, ah);
}

}  // extern "C"

int main()
{
    char program[] = "vornel";
    char* argv[] = {program, start_name, nullptr};
    host_install(&host);
    const int status = vornel_main(2, argv);
    host_install(nullptr);
    web_ended(status);
    return status;
}
