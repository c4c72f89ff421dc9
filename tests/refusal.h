// The refusal tests of the report reader: a report it must refuse, and the
// message it must give; one fixture for the plain reports' cases and the
// extended ones', its test in gantt_test.cpp.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace report_refusals {

struct bad_case {
    const char* name;
    std::string text;
    std::string message; // after "t:"
};

inline void PrintTo(const bad_case& c, std::ostream* os)
{
    *os << c.name;
}

class report_refusal : public ::testing::TestWithParam<bad_case> {};

} // namespace report_refusals
