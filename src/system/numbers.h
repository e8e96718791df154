// Whole numbers as every program takes them from a user (vornel-crp's set
// and import, vornel-replay's scripts): one reading, one wording of what is
// wrong, so the three never disagree about what "5" or "0x1F" means.
#pragma once
#include <string>
#include <string_view>

enum class number_fault { none, not_a_number, too_small, too_large };

// Decimal, or hex after 0x (0X), with an optional leading minus; nothing
// else: no blanks anywhere, no plus, and a leading 0 is no octal ("010" is
// ten). `value` is set only when the number lies in lo..hi.
number_fault read_number(std::string_view text, long lo, long hi, long& value);

// A number that is already read (from JSON) held to lo..hi the same way.
number_fault number_in_range(long long v, long lo, long hi);

// What follows the quoted text in a refusal: "is not a whole number
// (decimal, or hex after 0x)", "is too large; it takes 0 to 255", ...
std::string number_fault_text(number_fault fault, long lo, long hi);
