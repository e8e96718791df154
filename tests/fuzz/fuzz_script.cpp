// Any text as a replay script: steps, or an error naming a line of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        replay_script script = parse_script(text);
        uint64_t steps = 0;
        for (size_t actions = 0; script.next_step([&actions](const script_action&) { ++actions; }); actions = 0) {
            if (actions == 0)
                std::abort();
            ++steps;
        }
        if (steps != script.steps_total())
            std::abort();
    } catch (const script_error& e) {
        if (e.line < 0 || std::string(e.what()).size() > 400)
            std::abort();
    }
    return 0;
}
