// The two readers of a report's integer fields agree: the vectorised one
// takes a line only as the plain one reads it, and takes every line of the
// common shape, so that big reports do not quietly fall to the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "report_reader/fields.h"

namespace {

using report_reader::fields::parse_fields;
using report_reader::fields::parse_line_vectorised;
using report_reader::fields::window;

// What a reader made of a line: taken or not, and the values.
template <std::size_t count>
struct reading {
    bool taken = false;
    std::array<std::int32_t, count> values{};
    bool operator==(const reading&) const = default;
};

// The line in a buffer with `after` behind it and room for the window.
std::string buffer_of(const std::string& line, const std::string& after)
{
    std::string buffer = line + after;
    buffer.resize(std::max(buffer.size(), line.size() + 80), '7');
    return buffer;
}

template <std::size_t count>
reading<count> plainly(const std::string& line, const std::string& after = "")
{
    const std::string buffer = buffer_of(line, after);
    reading<count> r;
    const char* const end = parse_fields(buffer.data(), r.values);
    r.taken = end == buffer.data() + line.size() - 1 && *end == '\n';
    if (!r.taken)
        r.values = {};
    return r;
}

template <std::size_t count>
reading<count> vectorised(const std::string& line, const std::string& after = "")
{
    const std::string buffer = buffer_of(line, after);
    reading<count> r;
    const char* const end = parse_line_vectorised(buffer.data(), r.values);
    r.taken = end != nullptr;
    EXPECT_TRUE(end == nullptr || end == buffer.data() + line.size()) << line;
    if (!r.taken)
        r.values = {};
    return r;
}

// The plain reader takes the line, and the vectorised one must too: no
// sign, at most ten digits a field, the line within the window.
template <std::size_t count>
bool of_the_common_shape(const std::string& line)
{
    return report_reader::fields::vectorised && plainly<count>(line).taken && line.find('-') == std::string::npos &&
        line.size() <= window<count> - 8;
}

struct line_case {
    const char* name;
    std::string line;
    bool taken; // by the plain reader
};

void PrintTo(const line_case& c, std::ostream* os)
{
    *os << c.name;
}

const line_case slices[] = {
    {"zeros", "0\t0\t0\n", true},
    {"eight_digits", "12345678\t87654321\t99999999\n", true},
    {"nine_and_ten_digits", "123456789\t2147483647\t1000000000\n", true},
    {"past_32_bits", "0\t2147483648\t1\n", false},
    {"eleven_digits", "0\t12345678901\t1\n", false},
    {"negative", "-3\t1\t2\n", true},
    {"minus_zero", "-0\t1\t2\n", false},
    {"leading_zero", "0\t01\t2\n", false},
    {"empty_field", "1\t\t2\n", false},
    {"starts_with_a_tab", "\t1\t2\t3\n", false},
    {"tab_before_newline", "1\t2\t3\t\n", false},
    {"two_fields", "1\t2\n", false},
    {"four_fields", "1\t2\t3\t4\n", false},
    {"a_space", "1 \t2\t3\n", false},
    {"carriage_return", "1\t2\t3\r\n", false},
    {"a_letter", "1\t2x\t3\n", false},
    {"a_high_byte", "1\t2\t\xb3\n", false},
    {"no_newline_in_the_window", "1111111111\t1222222222\t1333333333\n", true},
};

class slice_line : public ::testing::TestWithParam<line_case> {};

TEST_P(slice_line, both_readers_agree)
{
    const line_case& c = GetParam();
    const reading<3> plain = plainly<3>(c.line);
    EXPECT_EQ(plain.taken, c.taken);
    const reading<3> fast = vectorised<3>(c.line);
    if (fast.taken) {
        EXPECT_EQ(fast, plain);
    }
    if (of_the_common_shape<3>(c.line)) {
        EXPECT_TRUE(fast.taken);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, slice_line, ::testing::ValuesIn(slices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(vectorised_fields, what_follows_the_newline_does_not_matter)
{
    if (!report_reader::fields::vectorised)
        GTEST_SKIP() << "built without the vectorised reader";
    const std::string line = "5\t10\t20\n";
    for (const std::string after : {"", "7", "\t", "-", "123\t456\t789\n"}) {
        const reading<3> r = vectorised<3>(line, after);
        EXPECT_TRUE(r.taken) << after;
        EXPECT_EQ(r.values, (std::array<std::int32_t, 3>{5, 10, 20})) << after;
    }
}

TEST(vectorised_fields, rows_of_six_and_seven_fields)
{
    if (!report_reader::fields::vectorised)
        GTEST_SKIP() << "built without the vectorised reader";
    const std::string six = "999999\t49999950\t100\t50000050\t100\t0\n";
    EXPECT_EQ(vectorised<6>(six), plainly<6>(six));
    EXPECT_TRUE(vectorised<6>(six).taken);
    EXPECT_FALSE(vectorised<7>(six).taken);
    const std::string seven = "12\t0\t3\t2147483647\t2000000000\t2000000000\t1999999997\n";
    EXPECT_EQ(vectorised<7>(seven), plainly<7>(seven));
    EXPECT_TRUE(vectorised<7>(seven).taken);
    // The newline past the first 64 bytes.
    const std::string long_row = "1000000000\t1000000000\t1000000000\t1000000000\t1000000000\t1000000000\n";
    EXPECT_TRUE(plainly<6>(long_row).taken);
    EXPECT_FALSE(vectorised<6>(long_row).taken);
}

// Random lines of digits, tabs and a few other bytes: whatever the
// vectorised reader takes, the plain one reads alike, and it takes every
// line of the common shape.
template <std::size_t count>
void agree_on_random_lines(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::string alphabet = "0123456789012345678901234567890123456789\t\t\t\t\t\t-0 \r\na\xff";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> size(1, static_cast<int>(window<count>));
    std::uniform_int_distribution<std::int64_t> number(0, 2147483647);
    std::uniform_int_distribution<int> digits(1, 10);
    int taken = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string line;
        if (i % 2 == 0) {
            // Fields of random sizes, the form the schedulers write.
            for (std::size_t f = 0; f < count; ++f) {
                std::string field = std::to_string(number(random));
                field.resize(std::min<std::size_t>(field.size(), static_cast<std::size_t>(digits(random))));
                line += (f > 0 ? "\t" : "") + field;
            }
            if (i % 7 == 0)
                line[std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(random)] = alphabet[pick(random)];
        } else {
            const int n = size(random);
            for (int b = 0; b < n; ++b)
                line += alphabet[pick(random)];
        }
        line += '\n';
        line = line.substr(0, line.find('\n') + 1); // the first line
        const reading<count> fast = vectorised<count>(line, line);
        if (fast.taken) {
            ++taken;
            ASSERT_EQ(fast, plainly<count>(line)) << line;
        }
        if (of_the_common_shape<count>(line)) {
            ASSERT_TRUE(fast.taken) << line;
        }
    }
    if (report_reader::fields::vectorised) {
        EXPECT_GT(taken, 15000);
    }
}

TEST(vectorised_fields, agree_with_the_plain_reader_on_random_lines)
{
    agree_on_random_lines<3>(1);
    agree_on_random_lines<6>(2);
    agree_on_random_lines<7>(3);
}

} // namespace
