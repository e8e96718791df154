// The machine's one host.
#include "machine/host.h"

namespace {

Host* host = nullptr;

}  // namespace

void host_install(Host* h) { host = h; }

Host* host_current() { return host; }

void host_set_title(const char* title) {
    if (host)
        host->set_title(title);
}
