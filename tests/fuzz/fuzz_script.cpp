// Any text as a replay script: steps, or an error naming a line of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const ScriptStep& step : parse_script(text))
            if (step.actions.empty()) std::abort();
    } catch (const ScriptError& e) {
        if (e.line < 0 || std::string(e.what()).size() > 400) std::abort();
    }
    return 0;
}
