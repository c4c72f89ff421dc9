/*
 * Checks number reading and buffered writing through io::input and io::output. Each table row
 * becomes one test, which makes one read per expected result on a single reader, so every read
 * starts where the one before it stopped. The writing test builds the same bytes in a plain string
 * alongside and compares the two at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/input.h"
#include "io/output.h"

namespace {

using io::read_result;

struct number_case {
    const char* name;
    const char* text;
    std::vector<read_result> results; // one read each
    // Only the ok reads leave a value here, so there are as many entries as there are ok results.
    std::vector<std::int32_t> values;
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the struct.
void PrintTo(const number_case& c, std::ostream* os)
{
    *os << c.name;
}

class number_reading : public ::testing::TestWithParam<number_case> {};

TEST_P(number_reading, reads_like_the_decimal_conversion)
{
    const number_case& c = GetParam();
    io::input in{std::string_view(c.text)};
    std::vector<std::int32_t> values;
    for (const read_result expected : c.results) {
        std::int32_t value = 0;
        // A wrong result ends the test at once, since later reads would start from an unexpected
        // place.
        ASSERT_EQ(in.read_int(value), expected) << "reading " << values.size() + 1;
        if (expected == read_result::ok)
            values.push_back(value);
    }
    EXPECT_EQ(values, c.values);
}

// Later results in a row show what a failed read consumed. In "- 4" the sign is gone after
// not_a_number, so the next read gives 4; in "99999999999999999999999 1" all the digits are gone,
// so the next gives 1.
INSTANTIATE_TEST_SUITE_P(
    cases, number_reading,
    ::testing::Values(
        number_case{"empty", "", {read_result::end_of_input}, {}},
        number_case{"white_space_only", " \t\r\n\v\f", {read_result::end_of_input}, {}},
        number_case{"one_number", "42", {read_result::ok, read_result::end_of_input}, {42}},
        number_case{"signs_and_leading_zeros",
                    "  -7\t+8\r\n009",
                    {read_result::ok, read_result::ok, read_result::ok},
                    {-7, 8, 9}},
        number_case{
            "the_extremes", "2147483647 -2147483648", {read_result::ok, read_result::ok}, {2147483647, -2147483648}},
        number_case{"just_past_the_largest", "2147483648 5", {read_result::out_of_range, read_result::ok}, {5}},
        number_case{"just_past_the_smallest", "-2147483649", {read_result::out_of_range}, {}},
        number_case{
            "far_too_many_digits", "99999999999999999999999 1", {read_result::out_of_range, read_result::ok}, {1}},
        // Reading stops at the first character that cannot continue the
        // number, and a character that cannot start one stays unread.
        number_case{"letters_after_digits",
                    "12abc",
                    {read_result::ok, read_result::not_a_number, read_result::not_a_number},
                    {12}},
        number_case{"a_fraction", "3.5", {read_result::ok, read_result::not_a_number}, {3}},
        number_case{"a_minus_after_digits", "5-3", {read_result::ok, read_result::ok}, {5, -3}},
        number_case{"a_sign_alone", "- 4", {read_result::not_a_number, read_result::ok}, {4}},
        number_case{"a_sign_at_the_end", "+", {read_result::end_of_input}, {}},
        number_case{"hexadecimal", "0x10", {read_result::ok, read_result::not_a_number}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(output, keeps_bytes_in_order_across_blocks)
{
    std::string written;
    std::string expected;
    {
        // The inner scope destroys the writer before the comparison, so `written` is examined only
        // once nothing can add to it.
        io::output out(written);
        for (int i = 0; i < 30000; ++i) {
            out.write_int(i - 15000);
            out.write(" ");
            expected += std::to_string(i - 15000) + " ";
        }
        // A single write longer than three blocks, following many of a few bytes each.
        const std::string large(3 * io::block_size + 5, 'x');
        out.write(large);
        expected += large;
        out.flush();
    }
    EXPECT_EQ(written, expected);
}

} // namespace
