// The one reading of whole numbers that set, import and replay share.
#include <gtest/gtest.h>

#include "system/numbers.h"

namespace {

// Each row gives a text, an inclusive range and the result: 0x1F is 1 * 16 + 15 = 31. Whether the
// whole text is a number is settled before its range: a long run of nines is too large, but with
// an x after it, it is no number, so reading may not stop at the overflow. A sign goes before 0x,
// so 0x-5 is refused although -5 lies within -10 to 10.
TEST(Numbers, DecimalOrHexNothingElseAndTheRangeNamed) {
    const struct {
        const char* text;
        long lo, hi;
        number_fault fault;
        long value;
    } cases[] = {
        {"5", 0, 255, number_fault::none, 5},
        {"010", 0, 255, number_fault::none, 10},  // no octal
        {"0x1F", 0, 255, number_fault::none, 31},
        {"0XfF", 0, 255, number_fault::none, 255},
        {"-128", -128, 127, number_fault::none, -128},
        {"-0x80", -128, 127, number_fault::none, -128},
        {"0", 0, 0, number_fault::none, 0},
        {" 5", 0, 255, number_fault::not_a_number, 0},
        {"5 ", 0, 255, number_fault::not_a_number, 0},
        {"0x 5", 0, 255, number_fault::not_a_number, 0},
        {"0x-5", -10, 10, number_fault::not_a_number, 0},
        {"+5", 0, 255, number_fault::not_a_number, 0},
        {"", 0, 255, number_fault::not_a_number, 0},
        {"-", 0, 255, number_fault::not_a_number, 0},
        {"0x", 0, 255, number_fault::not_a_number, 0},
        {"1.5", 0, 255, number_fault::not_a_number, 0},
        {"12a", 0, 255, number_fault::not_a_number, 0},
        {"256", 0, 255, number_fault::too_large, 0},
        {"-1", 0, 255, number_fault::too_small, 0},
        {"1000000000", -32768, 32767, number_fault::too_large, 0},
        // Far past 64 bits: still a number, and too large or too small.
        {"99999999999999999999999999", 0, 65535, number_fault::too_large, 0},
        {"-99999999999999999999999999", 0, 65535, number_fault::too_small, 0},
        {"0xFFFFFFFFFFFFFFFFFFFFFFFF", 0, 65535, number_fault::too_large, 0},
        {"9223372036854775808", 0, 65535, number_fault::too_large, 0},
        {"99999999999999999999x", 0, 65535, number_fault::not_a_number, 0},
    };
    for (const auto& c : cases) {
        // A marker that no row expects as its value. A refusal must leave it in place: 256 against
        // 0 to 255 keeps -999, not a clipped 255.
        long v = -999;
        EXPECT_EQ(read_number(c.text, c.lo, c.hi, v), c.fault) << '"' << c.text << '"';
        EXPECT_EQ(v, c.fault == number_fault::none ? c.value : -999) << '"' << c.text << '"';
    }
}

TEST(Numbers, RefusalsSayWhatIsWrongAndTheRange) {
    EXPECT_EQ(number_fault_text(number_fault::too_large, 0, 255), "is too large; it takes 0 to 255");
    EXPECT_EQ(number_fault_text(number_fault::too_small, -128, 127), "is too small; it takes -128 to 127");
    // The range passed in does not show in this text, unlike the two above.
    EXPECT_EQ(number_fault_text(number_fault::not_a_number, 0, 1), "is not a whole number (decimal, or hex after 0x)");
    EXPECT_EQ(number_in_range(9223372036854775807LL, 0, 65535), number_fault::too_large);
    // Written as a subtraction because 9223372036854775808 does not fit a long long before the
    // minus is applied.
    EXPECT_EQ(number_in_range(-9223372036854775807LL - 1, 0, 65535), number_fault::too_small);
}

}  // namespace
