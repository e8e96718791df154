// The machine's one host.
#include "machine/host.h"

namespace {

host_backend* host = nullptr;

}  // namespace

void host_install(host_backend* h) { host = h; }

host_backend* host_current() { return host; }

void host_set_title(const char* title) {
    if (host)
        host->set_title(title);
}
