/*
 * Reads a user's text by stripping the sign and 0x prefix, gathering the digits into an unsigned
 * magnitude, then holding the signed result to the caller's range. The range check and the wording
 * stand apart, so the caller passes the same bounds to both.
 */
#include "system/numbers.h"

#include <cstdint>

namespace {

int digit_value(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // Refuses hex letters in a decimal number: 'a' gives 10, which is not below base 10.
    return d < base ? d : -1;
}

}  // namespace

// changed[one-number-reading]: decimal or 0x hex, nothing else, the range named
number_fault read_number(std::string_view text, long lo, long hi, long& value) {
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" stays decimal and fails at the x; "-0x1F" has lost its minus by now and ends as
    // -31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return number_fault::not_a_number;
    // Far past any range a caller can name, the digits still count for
    // telling a number from a word: the size is kept at a ceiling.
    constexpr uint64_t CEILING = uint64_t(1) << 62;
    uint64_t magnitude = 0;
    for (char c : text) {
        const int d = digit_value(c, base);
        if (d < 0)
            return number_fault::not_a_number;
        // Dividing first keeps the product from wrapping. Once at the ceiling, magnitude stays
        // there whatever digits follow, and 2^62 fits a long long under either sign.
        magnitude =
            magnitude > (CEILING - uint64_t(d)) / uint64_t(base) ? CEILING : magnitude * uint64_t(base) + uint64_t(d);
    }
    const long long v = negative ? -(long long)(magnitude) : (long long)(magnitude);
    const number_fault f = number_in_range(v, lo, hi);
    if (f == number_fault::none)
        value = long(v);
    return f;
}

number_fault number_in_range(long long v, long lo, long hi) {
    if (v < lo)
        return number_fault::too_small;
    if (v > hi)
        return number_fault::too_large;
    return number_fault::none;
}

std::string number_fault_text(number_fault fault, long lo, long hi) {
    const std::string range = "it takes " + std::to_string(lo) + " to " + std::to_string(hi);
    switch (fault) {
    case number_fault::none: return "";
    case number_fault::not_a_number: return "is not a whole number (decimal, or hex after 0x)";
    case number_fault::too_small: return "is too small; " + range;
    case number_fault::too_large: return "is too large; " + range;
    }
    return "";
}
