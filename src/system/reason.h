// Why something failed, in words for the user ("cannot open: no such file");
// empty when it did not. Our functions that can fail return one, and the
// compiler does not let a caller drop it unread (docs/architecture.md, the
// error convention). It is a string, so callers keep it, join it into a
// message or compare it as one.
#pragma once

#include <string>
#include <utility>

struct [[nodiscard]] reason : std::string {
    reason() = default;
    reason(std::string why) : std::string(std::move(why)) {}
    reason(const char* why) : std::string(why) {}
    bool failed() const { return !empty(); }
};
