// The lines of a report as the reader's steps see them: the reader's place
// in the report, with each fault named by the report's name and the line;
// what it takes beyond the exact format; and how a refused line is quoted,
// with its likely causes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "report_reader/line_source.h"

namespace report_reader {

// Room for more in `kept`, which is full: as many as the input holds at
// the rate they came in since byte `from`, but at most `most_growth` times
// the room there is, so that the memory follows the input, and a file far
// larger than its report (junk after it, or a hole) cannot claim more. A
// guess that is right, as for a file that holds one report, takes few
// moves of what is kept; memory reserved and never written is never
// resident.
inline constexpr std::size_t most_growth = 1024;
template <class Vector>
void grow_by_input(Vector& kept, const line_source& lines, std::uint64_t from)
{
    const std::size_t count = kept.size();
    const std::uint64_t taken = lines.taken() - from;
    const double guess = lines.size() > lines.taken() && taken > 0
        ? static_cast<double>(count) * static_cast<double>(lines.size() - from) / static_cast<double>(taken)
        : 0;
    const double most = static_cast<double>(most_growth) * static_cast<double>(kept.capacity());
    kept.reserve(std::max(2 * count, static_cast<std::size_t>(std::min(guess, most)) + 1));
}

inline std::string_view without_newline(std::string_view text)
{
    return text.substr(0, text.size() - 1);
}

// "FILE:LINE", with `place` the file's name made printable.
std::string where(const std::string& place, std::int64_t line);

// What the reader takes beyond the exact format, all of it here, and
// nowhere else: a line copied from a terminal or saved on Windows loses
// nothing by it.
//  - A carriage return before a line's newline (Windows line ends) is
//    dropped.
//  - Between two fields, any run of spaces and tabs stands for the tab the
//    schedulers write, in the rows and the slices; in the lines of words
//    (the prompts' line, the header lines, the averages line, the slices'
//    title), a line with spaces is taken with each run of blanks for
//    the tab (or tabs, or space) there, while one of tabs alone must
//    have them as written.
// Nothing else: a blank at a line's start or end (but the carriage
// return), a line without its newline, "-0", "+1" and leading zeros are
// refused as before. The fast paths read the exact format only; a line
// they do not take comes through `exact_form`.
namespace leniency {

bool blank(char c);

// The line as the exact format would have it: without its carriage return,
// each run of blanks between two other characters one tab. `scratch`
// holds the result when it differs from `line`. Two lines that differ
// only by what is taken here have the same exact form.
std::string_view exact_form(std::string_view line, std::string& scratch);

// Two lines equal but for what is taken here; a line of tabs without a
// space keeps its tabs as written, so that the averages line's tabs still
// say which table it is under.
bool same(std::string_view line, std::string_view exact);

} // namespace leniency

// A line quoted for a message that says what is wrong with it, with the
// likely causes (which the cut of a long line would hide). `field_count`
// is the number of integers the line should hold, or 0.
std::string quoted_line(std::string_view line, std::string_view what, std::size_t field_count = 0);

// The header line refused: a batch given for its report is said so.
std::string not_the_header(std::string_view line);

// The reader's place in a report: the line read last, and the bytes ahead
// for the loops that read many lines where they lie. A failed read is told
// with the report's name.
class cursor {
public:
    cursor(line_source& lines, std::string place) : lines_(lines), place_(std::move(place)) {}

    // The next line; false at the end of the input.
    bool next_line();
    // The bytes ahead, at least `least` of them unless the input ends.
    std::string_view ahead(std::size_t least);
    // The line just accepted was ended by its newline, as every line is.
    void require_newline() const;

    std::string_view line() const { return line_; }
    // The line as the exact format would have it.
    std::string_view exact_line() { return leniency::exact_form(line_, scratch_); }
    line_source& lines() { return lines_; }
    const line_source& lines() const { return lines_; }

    // "FILE:LINE" for the line read last (1 before any), and for `line`.
    std::string here() const { return where(place_, std::max<std::int64_t>(lines_.number(), 1)); }
    std::string at(std::int64_t line) const { return where(place_, line); }

private:
    line_source& lines_;
    std::string place_; // the report's name, printable
    std::string_view line_;
    std::string scratch_; // the line's exact form, when it differs
};

} // namespace report_reader
