// A student's table of answers, typed by hand, read as it was written: the
// rows of whole numbers and the averages, each with its line, before any
// of it is compared with a report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace schedcheck {

// A line of whole numbers: a row, meant as ID AT BT ET TAT WT (or
// ID AT BT PR ET TAT WT), whatever its count of fields.
struct answer_row {
    std::int64_t line = 0;
    std::vector<std::int32_t> fields;
};

// A decimal as typed, with the place of its last digit: 10^unit is one unit
// in that digit ("8.67" has unit -2, "15" unit 0, "1.2e+06" unit 5).
struct decimal {
    std::string text;
    double value = 0;
    int unit = 0;
};

// A line of averages, meant as avg TAT and avg WT, whatever its count.
struct answer_averages {
    std::int64_t line = 0;
    std::vector<decimal> values;
};

struct answers {
    std::string title; // the file name, or "stdin"
    std::vector<answer_row> rows; // in the table's order
    std::vector<answer_averages> averages; // in the table's order
    std::int64_t lines = 0; // the number of the last line
};

// Reads the table: blank lines skipped; a header line first, if any, of the
// column names in any case; rows of whole numbers (the ID perhaps written
// P0); and the averages, a line that starts with "avg" (or "average") or a
// line of two numbers alone. Fields are separated by any white space. What
// cannot be read throws `message::failure` as "TITLE:LINE: ..." with a hint.
answers read_answers(std::string_view text, const std::string& title);

// `text` as a decimal ("8.67", "-3", ".5", "1.2e+06", "-nan"); false when it
// is none.
bool parse_decimal(std::string_view text, decimal& into);

} // namespace schedcheck
