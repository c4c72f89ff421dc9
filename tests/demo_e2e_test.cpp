// resize and strdemo run as built, their output compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/child.h"

namespace {

// These stand above the tables because objects in one source file are initialised in order of
// definition, and the tables copy from them. The newline that opens `second` ends the row of
// values printed after the first prompt.
const std::string first = "Enter original array size:";
const std::string second = "\nEnter new array size: ";

struct e2e_case {
    const char* name;
    std::string input;
    // For a run that fails, this is what was printed before the program stopped.
    std::string out;
    int status;
    std::string err;
};

const std::vector<e2e_case> resize_cases = {
    {"growing", "3\n5\n", first + "100 100 100 " + second + "100 100 100 0 0 \n", 0, ""},
    {"shrinking", "4 2", first + "100 100 100 100 " + second + "100 100 \n", 0, ""},
    {"equal_counts", "2\n2\n", first + "100 100 " + second + "100 100 \n", 0, ""},
    {"original_0", "0\n3\n", first + second + "0 0 0 \n", 0, ""},
    {"new_0", "3\n0\n", first + "100 100 100 " + second + "\n", 0, ""},
    {"signs", "+2 -0", first + "100 100 " + second + "\n", 0, ""},
    // A count that cannot be read stays 0; a token that is not a number
    // stays in the input for the second read too.
    {"no_input", "", first + second + "\n", 0, ""},
    {"not_a_number", "x 5\n", first + second + "\n", 0, ""},
    {"second_missing", "2\n", first + "100 100 " + second + "\n", 0, ""},
    {"second_not_a_number", "2 y\n", first + "100 100 " + second + "\n", 0, ""},
    // A lone sign is consumed as "%d" consumes it: the first count is 0.
    {"a_lone_sign", "- 5", first + second + "0 0 0 0 0 \n", 0, ""},
    // Rejected counts.
    {"original_negative", "-1\n4\n", first, 1, "resize: stdin:1: original array size: -1 is negative\n"},
    {"new_negative", "2\n\n-3\n", first + "100 100 " + second, 1, "resize: stdin:3: new array size: -3 is negative\n"},
    {"original_too_large", "2147483648\n", first, 1,
     "resize: stdin:1: original array size: 2147483648 is too large (at most 2147483647)\n"},
    {"new_too_small", "1 -2147483649", first + "100 " + second, 1,
     "resize: stdin:1: new array size: -2147483649 is negative\n"},
};

void PrintTo(const e2e_case& c, std::ostream* os)
{
    *os << c.name;
}

class resize_runs : public ::testing::TestWithParam<e2e_case> {};

TEST_P(resize_runs, output_status_and_message)
{
    const e2e_case& c = GetParam();
    const auto got = testing_child::run(RESIZE_PATH, c.input);
    // These are EXPECTs, so a failing run reports its output, status and message together.
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.err, c.err);
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(resize_e2e, resize_runs, ::testing::ValuesIn(resize_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a small address-space limit the large blocks cannot be had.
TEST(resize_e2e, failed_allocations_are_reported)
{
#ifdef SANITIZED_BUILD
    // The skip returns from the test, so nothing below it runs in such a build.
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
#endif
    // 256UL << 20 is 268435456 bytes, far below the 8000000000 that 2000000000 elements of 4 bytes
    // need.
    const testing_child::options limited{.address_space = 256UL << 20};
    // The two cases fail at different points: the first before the second prompt, the second after
    // three elements were allocated and printed, so its output holds both prompts.
    const std::vector<e2e_case> cases = {
        {"in_main", "2000000000\n1\n", first, 1, "resize: original array: cannot allocate 8000000000 bytes\n"},
        {"in_myrealloc", "3\n2000000000\n", first + "100 100 100 " + second, 1,
         "resize: new array: cannot allocate 8000000000 bytes\n"},
    };
    for (const e2e_case& c : cases) {
        const auto got = testing_child::run(RESIZE_PATH, c.input, limited);
        EXPECT_EQ(got.out, c.out) << c.name;
        EXPECT_EQ(got.status, c.status) << c.name;
        EXPECT_EQ(got.err, c.err) << c.name;
    }
}

TEST(strdemo_e2e, prints_the_string_and_its_first_character)
{
    // The program is given a line of input to show that its output does not depend on it.
    const auto got = testing_child::run(STRDEMO_PATH, "ignored\n");
    EXPECT_EQ(got.out, "s is Hello World\ns[0] is H\n");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
}

TEST(demo_e2e, failed_write_is_reported)
{
    const std::vector<std::pair<std::string, std::string>> programs = {{RESIZE_PATH, "resize"},
                                                                       {STRDEMO_PATH, "strdemo"}};
    for (const auto& [path, name] : programs) {
        // Both counts are valid for resize, so the full output is the only reason left for status
        // 1. The message ends with the system's text for ENOSPC.
        const auto got = testing_child::run(path, "3\n5\n", {.stdout_is_full = true});
        EXPECT_EQ(got.status, 1) << name;
        EXPECT_EQ(got.err, name + ": write error: No space left on device\n");
    }
}

} // namespace
