// The text of the schedulers' dialogue and report, and how its averages
// are worked out, in one place: the schedulers write it and the report
// reader (report_reader/) reads it back.
//
// A report is the two prompts (which reach stdout whatever the input was),
// the header line, one row a process in input order with the six fields
// `id at bt et tat wt` as decimal integers joined by tabs, and the averages
// line. Every line ends with a newline.
//
// priority's table has a seventh field, the priority `pr` after `bt`, and
// its own second prompt, header and averages prefix.
//
// The reports of the preemptive schedules (srtf, roundrobin, priority
// --preemptive) go on after the averages line with the slices section: its
// title line, its header, then one line a slice in time order, "id\tstart\tend",
// process `id` holding the processor from `start` to `end`; a slice that
// continues the one before it (the same process, no gap) is merged into it,
// and a process whose burst is 0 has one slice, start == end == its
// completion time. Nothing follows. A report without the section means one
// slice a process, from et - bt to et.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace report_format {

inline constexpr std::string_view count_prompt = "Number of processes: ";
inline constexpr std::string_view pairs_prompt = "Arrival time and Burst time:\n";
inline constexpr std::string_view header = "ID\tAT\tBT\tET\tTAT\tWT\n";
inline constexpr char field_separator = '\t';
inline constexpr std::size_t fields = 6;
// Before the two averages, which stand under the TAT and WT columns.
inline constexpr std::string_view averages_prefix = "avg:\t\t\t\t";

// The same for priority's table, whose rows have the priority after BT.
inline constexpr std::string_view triples_prompt = "Arrival time, Burst time and Priority:\n";
inline constexpr std::string_view priority_header = "ID\tAT\tBT\tPR\tET\tTAT\tWT\n";
inline constexpr std::size_t priority_fields = 7;
inline constexpr std::string_view priority_averages_prefix = "avg:\t\t\t\t\t";

// The slices section.
inline constexpr std::string_view slices_title = "slices:\n";
inline constexpr std::string_view slices_header = "ID\tSTART\tEND\n";
inline constexpr std::size_t slice_fields = 3;

// The averages are the sums of the turnaround and of the waiting times,
// added up in double precision in order of completion, over the count.
// Those sums are the integer totals while the turnaround total, which is
// at least the waiting total, is at most 2^53: the times are whole and not
// negative, so every partial sum is exact, in any order. Beyond it, only
// adding them up in order of completion gives those bits.
inline bool integer_totals_are_exact(std::int64_t turnaround_total)
{
    return turnaround_total <= std::int64_t{1} << 53;
}

// A number as the averages line prints an average: "%lg", six significant
// digits. With no processes an average is 0/0, a NaN, printed as such.
// gantt's figures and schedcheck's answers print theirs in the same way.
inline std::string number_text(double value)
{
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%lg", value);
    return {text.data(), static_cast<std::size_t>(size)};
}

// The averages line, newline included, after `prefix`: `averages_prefix`,
// or `priority_averages_prefix`.
inline std::string averages_line(double tat, double wt, std::string_view prefix = averages_prefix)
{
    std::string line(prefix);
    line += number_text(tat);
    line += field_separator;
    line += number_text(wt);
    return line += '\n';
}

} // namespace report_format
