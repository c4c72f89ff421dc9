#include "schedcheck/answers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "io/ascii.h"
#include "message/message.h"

namespace schedcheck {

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), io::to_lower);
    return result;
}

// The fields of a line: separated by white space, the bars of a Markdown
// table, commas, and the '=' ':' ';' of a named average; with
// `decimal_commas` a comma between two digits is kept, as a decimal comma.
std::vector<std::string_view> fields_of(std::string_view line, bool decimal_commas)
{
    const auto separates = [&](std::size_t i) {
        const char c = line[i];
        if (c == ',')
            return !(decimal_commas && i > 0 && i + 1 < line.size() && io::is_digit(line[i - 1]) &&
                     io::is_digit(line[i + 1]));
        return io::is_space(c) || c == '|' || c == '=' || c == ':' || c == ';';
    };
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separates(i))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !separates(i))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The words of a line between white space and bars only.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    const auto separates = [&](std::size_t at) { return io::is_space(line[at]) || line[at] == '|'; };
    while (i < line.size()) {
        while (i < line.size() && separates(i))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !separates(i))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

constexpr const char* row_hint = "(a row holds whole numbers only, the ID perhaps as P0)";
constexpr const char* averages_hint = "(an average is written as 8.75 or 9)";
constexpr const char* report_hint = "this is a scheduler's report, not the answers (schedcheck ANSWERS [REPORT])";

// A field of a row: a whole number with an optional sign, in 32 bits; the
// ID may be written with a "P" before it, as the messages name processes.
void parse_whole(std::string_view word, bool is_id, std::int32_t& value, const std::string& where)
{
    std::string_view digits = word;
    if (is_id && !digits.empty() && (digits[0] == 'P' || digits[0] == 'p'))
        digits.remove_prefix(1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), io::is_digit))
        message::fail({where, message::quoted(word) + " is not a whole number " + row_hint});
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            break;
    }
    const std::int64_t signed_value = negative ? -magnitude : magnitude;
    if (signed_value > std::numeric_limits<std::int32_t>::max() ||
        signed_value < std::numeric_limits<std::int32_t>::min())
        message::fail({where, message::quoted(word) + " is too large (at most 2147483647)"});
    value = static_cast<std::int32_t>(signed_value);
}

bool is_averages_word(std::string_view word)
{
    std::string name = lowered(word);
    while (!name.empty() && (name.back() == ':' || name.back() == '.' || name.back() == ','))
        name.pop_back();
    return name == "avg" || name == "average" || name == "averages";
}

bool all_letters(const std::vector<std::string_view>& words)
{
    return std::all_of(words.begin(), words.end(), [](std::string_view word) {
        return std::all_of(word.begin(), word.end(), [](char c) { return io::is_letter(c) || c == '_'; });
    });
}

struct column_name {
    const char* word;
    column kind;
};

// The names a header may give a column, in lower case.
constexpr std::array<column_name, 30> column_names = {{
    {"id", column::id},         {"pid", column::id},         {"process", column::id}, {"p", column::id},
    {"job", column::id},        {"at", column::at},          {"arrival", column::at}, {"bt", column::bt},
    {"burst", column::bt},      {"service", column::bt},     {"pr", column::pr},      {"priority", column::pr},
    {"prio", column::pr},       {"et", column::et},          {"ct", column::et},      {"ft", column::et},
    {"completion", column::et}, {"finish", column::et},      {"end", column::et},     {"exit", column::et},
    {"tat", column::tat},       {"turnaround", column::tat}, {"ta", column::tat},     {"wt", column::wt},
    {"waiting", column::wt},    {"wait", column::wt},        {"rt", column::rt},      {"response", column::rt},
    {"io", column::io},         {"iow", column::iow},
}};

std::optional<column> column_named(std::string_view word)
{
    const std::string name = lowered(word);
    for (const column_name& c : column_names)
        if (name == c.word)
            return c.kind;
    return std::nullopt;
}

constexpr const char* column_hint =
    "(ID AT BT PR ET TAT WT RT IO IOW, or a name such as PID, Arrival, Burst, Priority, CT, Turnaround, Waiting, "
    "Response)";

// The columns a header names, in its order: each a name, perhaps followed
// by "time" ("Arrival time") or, after "Process", by "ID"; words joined by
// '_' are words too.
std::vector<column> header_columns(const std::vector<std::string_view>& fields, const std::string& where)
{
    std::vector<std::string_view> words;
    for (std::string_view field : fields)
        for (std::size_t cut; !field.empty();
             field.remove_prefix(cut == std::string_view::npos ? field.size() : cut + 1)) {
            cut = field.find('_');
            if (cut != 0)
                words.push_back(field.substr(0, cut));
        }
    std::vector<column> columns;
    std::string previous;
    for (const std::string_view word : words) {
        const std::string name = lowered(word);
        if (!columns.empty() && (name == "time" || (name == "id" && previous == "process"))) {
            previous = name;
            continue;
        }
        previous = name;
        const std::optional<column> kind = column_named(word);
        if (!kind)
            message::fail({where, message::quoted(word) + " in the header is not the name of a column " + column_hint});
        if (std::find(columns.begin(), columns.end(), *kind) != columns.end())
            message::fail(
                {where, message::quoted(word) + " in the header names " + column_text(*kind) + " a second time"});
        columns.push_back(*kind);
    }
    if (std::find(columns.begin(), columns.end(), column::id) == columns.end())
        message::fail(
            {where, "the header names no ID column, which the rows are matched by " + std::string(column_hint)});
    return columns;
}

// A Markdown table's rule line, "|---|:---:|".
bool is_rule_line(std::string_view line)
{
    return line.find('-') != std::string_view::npos &&
        line.find_first_not_of(" \t\r\v\f|-:+") == std::string_view::npos;
}

// An average as a table gives it: a plain decimal, its comma read as a
// point when it is a decimal comma.
decimal average_value(std::string_view word, const std::string& where)
{
    std::string text(word);
    std::replace(text.begin(), text.end(), ',', '.');
    decimal value;
    if (!parse_decimal(text, value))
        message::fail({where, message::quoted(word) + " is not a number " + averages_hint});
    if (text.find_first_of("eE") != std::string::npos && !std::isnan(value.value))
        message::fail({where, message::quoted(word) + " is not a plain decimal " + averages_hint});
    if (!std::isfinite(value.value) && !std::isnan(value.value))
        message::fail({where, message::quoted(word) + " is too large for an average"});
    value.text = std::string(word);
    return value;
}

// Which average a word names, on a line of named averages.
enum class named { none, turnaround, waiting, response, filler };

named average_name(std::string_view word)
{
    const std::string w = lowered(word);
    if (w == "tat" || w == "turnaround" || w == "ta")
        return named::turnaround;
    if (w == "wt" || w == "waiting" || w == "wait")
        return named::waiting;
    if (w == "rt" || w == "response")
        return named::response;
    if (w == "time" || w == "and" || is_averages_word(w))
        return named::filler;
    return named::none;
}

// The named averages read so far, which may come on two lines.
struct named_averages {
    std::array<std::optional<decimal>, 2> values; // TAT, WT
    std::array<std::int64_t, 2> lines{};
    std::string where; // of the first

    bool empty() const { return !values[0] && !values[1]; }

    // Into the table's averages, once both are given.
    void flush(answers& into)
    {
        if (empty())
            return;
        if (!values[0] || !values[1])
            message::fail({where,
                           std::string("the average ") + (values[0] ? "turnaround" : "waiting") +
                               " time is given, but not the average " + (values[0] ? "waiting" : "turnaround") +
                               " time"});
        into.averages.push_back({std::min(lines[0], lines[1]), {*values[0], *values[1]}, {lines[0], lines[1]}});
        values = {};
        lines = {};
        where.clear();
    }
};

// A line of averages: its values in order, or named.
void read_averages(const std::vector<std::string_view>& words, std::int64_t number, const std::string& where,
                   named_averages& pending, answers& into)
{
    answer_averages plain{number, {}, {}};
    int slot = -1; // the average the last name named, 0 for TAT, 1 for WT
    bool any_name = false;
    for (std::size_t i = is_averages_word(words[0]) ? 1 : 0; i < words.size(); ++i) {
        const named name = average_name(words[i]);
        if (name == named::response)
            message::fail({where,
                           message::quoted(words[i]) +
                               ": an average response time is not marked (the averages are avg TAT and avg WT)"});
        if (name == named::turnaround || name == named::waiting) {
            any_name = true;
            slot = name == named::turnaround ? 0 : 1;
            continue;
        }
        if (name == named::filler)
            continue;
        decimal value = average_value(words[i], where);
        if (!any_name) {
            plain.values.push_back(std::move(value));
            plain.lines.push_back(number);
            continue;
        }
        if (slot < 0)
            message::fail({where, message::quoted(words[i]) + " follows no name of an average (TAT or WT)"});
        const auto at = static_cast<std::size_t>(slot);
        if (pending.values[at])
            pending.flush(into);
        if (pending.empty())
            pending.where = where;
        pending.values[at] = std::move(value);
        pending.lines[at] = number;
        slot = -1;
    }
    if (any_name && !plain.values.empty())
        message::fail({where, "the averages are given in order and by name on one line " + std::string(averages_hint)});
    if (!any_name)
        into.averages.push_back(std::move(plain));
}

} // namespace

bool parse_decimal(std::string_view text, decimal& into)
{
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (!rest.empty() && (rest[0] == '-' || rest[0] == '+'))
        rest.remove_prefix(1);
    if (lowered(rest) == "nan") {
        into = {std::string(text), std::numeric_limits<double>::quiet_NaN(), 0};
        return true;
    }
    // digits [. digits] [e [sign] digits], with a digit before or after the
    // point.
    std::size_t i = 0;
    std::size_t whole = 0;
    while (i < rest.size() && io::is_digit(rest[i]))
        ++i, ++whole;
    std::size_t fraction = 0;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && io::is_digit(rest[i]))
            ++i, ++fraction;
    }
    if (whole + fraction == 0)
        return false;
    long exponent = 0;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        const bool exponent_negative = i < rest.size() && rest[i] == '-';
        if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
            ++i;
        const std::size_t first = i;
        while (i < rest.size() && io::is_digit(rest[i])) {
            exponent = std::min(exponent * 10 + (rest[i] - '0'), 100000L);
            ++i;
        }
        if (i == first)
            return false;
        if (exponent_negative)
            exponent = -exponent;
    }
    if (i != rest.size())
        return false;
    double value = 0;
    // from_chars reads no sign but '-'. A value out of range is left out of
    // range: infinity when large (many digits, or a large exponent), or the
    // least double above 0, which is not the 0 that an average of 0 is.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error == std::errc::result_out_of_range)
        value = exponent + static_cast<long>(whole - std::min(whole, rest.find_first_not_of('0'))) > 0
            ? std::numeric_limits<double>::infinity()
            : std::numeric_limits<double>::denorm_min();
    else if (error != std::errc{} || end != rest.data() + rest.size())
        return false;
    const long unit = std::clamp(exponent - static_cast<long>(fraction), -100000L, 100000L);
    into = {std::string(text), negative ? -value : value, static_cast<int>(unit)};
    return true;
}

namespace {

// Whether a comma between digits on `line` is a decimal comma: on a line
// of averages whose values are apart ("avg 8,67 3,33", "8,67 3,33"), not on
// a line of comma-separated values ("14.25,7.75").
bool has_decimal_commas(std::string_view line)
{
    const std::vector<std::string_view> words = words_of(line);
    if (words.size() < 2)
        return false;
    const std::string_view first = words[0].substr(0, words[0].find_first_of(",:"));
    return is_averages_word(first) || words.size() == 2;
}

bool two_numbers(const std::vector<std::string_view>& words)
{
    return std::all_of(words.begin(), words.end(), [](std::string_view word) {
        std::string text(word);
        std::replace(text.begin(), text.end(), ',', '.');
        decimal value;
        return parse_decimal(text, value);
    });
}

constexpr const char* schedule_hint =
    "(a schedule is a Gantt line, 0 P1 3 P2 6, or \"slices:\" then a line ID START END a slice)";

// A process as a schedule names it, "P3" or "p3"; -1 for "idle" or "-",
// a gap.
std::optional<std::int32_t> slice_name(std::string_view word)
{
    if (word == "-" || lowered(word) == "idle")
        return -1;
    if (word.size() < 2 || word.size() > 10 || (word[0] != 'P' && word[0] != 'p'))
        return std::nullopt;
    word.remove_prefix(1);
    if (!std::all_of(word.begin(), word.end(), io::is_digit))
        return std::nullopt;
    std::int32_t id = 0;
    std::from_chars(word.data(), word.data() + word.size(), id);
    return id;
}

bool plain_whole(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), io::is_digit);
}

// A Gantt line: a time, then names and times in turn, a time last; but a
// row when the header has as many columns and the ID second.
bool is_gantt_line(const std::vector<std::string_view>& words, const answers& so_far)
{
    if (words.size() < 3 || words.size() % 2 == 0)
        return false;
    if (so_far.columns.size() == words.size() && so_far.columns[1] == column::id)
        return false;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (i % 2 == 0 ? !plain_whole(words[i]) : !slice_name(words[i]))
            return false;
    return true;
}

// A slice of a lane, after those before it: a gap or a slice of no length
// left out, one that touches the one before of the same process joined to
// it.
void add_slice(typed_lane& lane, const typed_slice& slice)
{
    if (slice.id < 0 || slice.end == slice.start)
        return;
    if (!lane.slices.empty() && lane.slices.back().id == slice.id && lane.slices.back().end == slice.start) {
        lane.slices.back().end = slice.end;
        return;
    }
    lane.slices.push_back(slice);
}

std::string cpu_name(std::int32_t cpu)
{
    return "CPU" + std::to_string(cpu);
}

[[noreturn]] void second_schedule(const answers& into, const std::string& where)
{
    message::fail({where, "a second schedule (the first is at line " + std::to_string(into.schedule_line) + ")"});
}

// The lane of processor `cpu` (-1 for none named), begun at line `number`:
// a schedule is one with no processor named, a lane a processor, each
// given once, or a section of slices (`in_section` when one was given).
typed_lane& start_schedule(answers& into, bool in_section, std::int32_t cpu, std::int64_t number,
                           const std::string& where)
{
    for (const typed_lane& lane : into.schedule)
        if (lane.cpu == cpu && cpu >= 0)
            message::fail({where,
                           "a second schedule of " + cpu_name(cpu) + " (the first is at line " +
                               std::to_string(lane.line) + ")"});
    const bool unnamed = in_section || cpu < 0 ||
        std::any_of(into.schedule.begin(), into.schedule.end(), [](const typed_lane& l) { return l.cpu < 0; });
    if (into.schedule_line != 0 && unnamed)
        second_schedule(into, where);
    if (into.schedule_line == 0)
        into.schedule_line = number;
    into.schedule.push_back({cpu, number, {}, 0, 0});
    return into.schedule.back();
}

// Times and names in turn on `lane`; the slices are at line `number`, a
// fault at `where`.
void read_gantt_times(const std::vector<std::string_view>& words, std::int64_t number, const std::string& where,
                      typed_lane& lane)
{
    std::int32_t before = 0;
    for (std::size_t i = 0; i + 2 < words.size(); i += 2) {
        std::int32_t start = 0;
        std::int32_t end = 0;
        parse_whole(words[i], false, start, where);
        parse_whole(words[i + 2], false, end, where);
        if (i == 0)
            before = start;
        if (end < before)
            message::fail({where,
                           message::quoted(words[i + 2]) + " comes after " + std::to_string(before) +
                               ": the times of a schedule go forward " + schedule_hint});
        before = end;
        add_slice(lane, {number, *slice_name(words[i + 1]), start, end});
    }
}

// A typed slice that ends before it starts, or starts before the one
// before it on its lane ends, is refused.
void check_order(const typed_slice& slice, const std::string& where, typed_lane& lane)
{
    if (slice.end < slice.start)
        message::fail({where,
                       "a slice from " + std::to_string(slice.start) + " to " + std::to_string(slice.end) +
                           " ends before it starts " + schedule_hint});
    if (lane.slices_typed > 0 && slice.start < lane.end)
        message::fail({where,
                       "a slice from " + std::to_string(slice.start) + " starts before the one before it ends, at " +
                           std::to_string(lane.end) + " " + schedule_hint});
    ++lane.slices_typed;
    lane.end = slice.end;
}

// "0-3": a slice's times, as in "P1 0-3, P2 3-6"; false for anything else.
bool slice_times(std::string_view word, std::string_view& start, std::string_view& end)
{
    const std::size_t dash = word.find('-');
    if (dash == std::string_view::npos)
        return false;
    start = word.substr(0, dash);
    end = word.substr(dash + 1);
    return plain_whole(start) && plain_whole(end);
}

// The first line of a Gantt chart drawn in two: its names between bars,
// "|P1|P2|P1|", over a line of its times.
bool is_names_line(std::string_view line, const std::vector<std::string_view>& words)
{
    return line.find('|') != std::string_view::npos &&
        std::all_of(words.begin(), words.end(), [](std::string_view w) { return slice_name(w).has_value(); });
}

// The line under a chart's names: a time before each and one after the
// last.
void read_chart_times(const std::vector<std::string_view>& names, const std::vector<std::string_view>& words,
                      const std::string& where, typed_lane& lane)
{
    if (words.size() != names.size() + 1 || !std::all_of(words.begin(), words.end(), plain_whole))
        message::fail({where,
                       "the line under a Gantt chart's names holds its times, " + std::to_string(names.size() + 1) +
                           " whole numbers " + schedule_hint});
    std::vector<std::string_view> in_turn;
    for (std::size_t i = 0; i < names.size(); ++i) {
        in_turn.push_back(words[i]);
        in_turn.push_back(names[i]);
    }
    in_turn.push_back(words.back());
    read_gantt_times(in_turn, lane.line, where, lane);
}

// A list of slices, each a name and its times: "P1 0-3 P2 3-6".
bool is_slice_list(const std::vector<std::string_view>& words)
{
    if (words.size() < 2 || words.size() % 2 == 1)
        return false;
    std::string_view start;
    std::string_view end;
    for (std::size_t i = 0; i < words.size(); i += 2)
        if (!slice_name(words[i]) || !slice_times(words[i + 1], start, end))
            return false;
    return true;
}

void read_slice_list(const std::vector<std::string_view>& words, std::int64_t number, const std::string& where,
                     typed_lane& lane)
{
    for (std::size_t i = 0; i < words.size(); i += 2) {
        std::string_view start_text;
        std::string_view end_text;
        slice_times(words[i + 1], start_text, end_text);
        typed_slice slice{number, *slice_name(words[i]), 0, 0};
        parse_whole(start_text, false, slice.start, where);
        parse_whole(end_text, false, slice.end, where);
        check_order(slice, where, lane);
        add_slice(lane, slice);
    }
}

// A slices section: its line, and how many fields its slices have: 3
// (ID START END), 4 with the CPU, 5 with the kind after it; 0 until its
// header or first slice says.
struct slices_section {
    std::int64_t line = 0;
    std::size_t fields = 0;
};

// The lane of processor `cpu` in the section.
typed_lane& section_lane(answers& into, std::int32_t cpu, const slices_section& section)
{
    for (typed_lane& lane : into.schedule)
        if (lane.cpu == cpu)
            return lane;
    into.schedule.push_back({cpu, section.line, {}, 0, 0});
    return into.schedule.back();
}

// A line of a slices section, "ID START END", the ID perhaps as P0, then
// perhaps the CPU and the kind ("run", or "switch", which is no slice of a
// process); false when the line is not one, which ends the section.
bool read_slice_line(const std::vector<std::string_view>& words, std::int64_t number, const std::string& where,
                     slices_section& section, answers& into)
{
    const std::size_t n = words.size();
    // Four numbers are a slice under a header that names the CPU; without
    // it, a row of the table.
    if (n < 3 || n > 5 || (section.fields != 0 && n != section.fields) || (n == 4 && section.fields != 4) ||
        !(slice_name(words[0]).value_or(-1) >= 0 || plain_whole(words[0])) || !plain_whole(words[1]) ||
        !plain_whole(words[2]) || (n >= 4 && !plain_whole(words[3])))
        return false;
    const std::string kind = n == 5 ? lowered(words[4]) : "run";
    if (kind != "run" && kind != "switch")
        return false;
    section.fields = n;
    std::int32_t cpu = -1;
    if (n >= 4)
        parse_whole(words[3], false, cpu, where);
    typed_slice slice{number, 0, 0, 0};
    parse_whole(words[0], true, slice.id, where);
    parse_whole(words[1], false, slice.start, where);
    parse_whole(words[2], false, slice.end, where);
    typed_lane& lane = section_lane(into, cpu, section);
    check_order(slice, where, lane);
    if (kind == "run")
        add_slice(lane, slice);
    return true;
}

bool is_slices_header(const std::vector<std::string_view>& words)
{
    return words.size() >= 3 && words.size() <= 5 && column_named(words[0]) == column::id &&
        lowered(words[1]) == "start" && lowered(words[2]) == "end" &&
        (words.size() < 4 || lowered(words[3]) == "cpu") && (words.size() < 5 || lowered(words[4]) == "kind");
}

// The processor a schedule's line names first, "CPU1" or "CPU 1" (and a
// colon, which separates fields), taken off `words`; -1 when it names none.
std::int32_t take_processor(std::vector<std::string_view>& words, const std::string& where)
{
    if (words.empty() || words[0].size() < 3 || lowered(words[0].substr(0, 3)) != "cpu")
        return -1;
    std::string_view digits = words[0].substr(3);
    std::size_t taken = 1;
    if (digits.empty() && words.size() > 1) {
        digits = words[1];
        taken = 2;
    }
    if (!plain_whole(digits))
        return -1;
    std::int32_t cpu = 0;
    parse_whole(digits, false, cpu, where);
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
    return cpu;
}

// A line of the student's schedule: "slices:", a line of its section, or a
// Gantt line; false for a line of the table.
struct schedule_reading {
    bool in_slices = false; // in a section "slices:"
    slices_section section;
    std::vector<std::string_view> names; // of a chart whose times are to come
    std::size_t names_lane = 0; // the lane they are of
};

bool read_schedule_line(std::string_view line, std::vector<std::string_view> words, std::int64_t number,
                        const std::string& where, schedule_reading& state, answers& into)
{
    if (!state.names.empty()) {
        read_chart_times(state.names, words, where, into.schedule[state.names_lane]);
        state.names.clear();
        return true;
    }
    if (words.size() == 1 && lowered(words[0]) == "slices") {
        if (into.schedule_line != 0)
            second_schedule(into, where);
        into.schedule_line = number;
        state.in_slices = true;
        state.section = {number, 0};
        return true;
    }
    if (state.in_slices) {
        if (state.section.fields == 0 && is_slices_header(words)) {
            state.section.fields = words.size();
            return true;
        }
        if (read_slice_line(words, number, where, state.section, into))
            return true;
        state.in_slices = false;
    }
    const std::int32_t cpu = take_processor(words, where);
    if (!words.empty() && is_names_line(line, words)) {
        start_schedule(into, state.section.line != 0, cpu, number, where);
        state.names = words;
        state.names_lane = into.schedule.size() - 1;
        return true;
    }
    if (is_slice_list(words)) {
        read_slice_list(words, number, where, start_schedule(into, state.section.line != 0, cpu, number, where));
        return true;
    }
    if (!is_gantt_line(words, into)) {
        if (cpu >= 0)
            message::fail({where, "after " + cpu_name(cpu) + ", no schedule " + schedule_hint});
        return false;
    }
    read_gantt_times(words, number, where, start_schedule(into, state.section.line != 0, cpu, number, where));
    return true;
}

} // namespace

answers read_answers(std::string_view text, const std::string& title)
{
    answers result;
    result.title = title;
    bool seen_content = false;
    std::int64_t number = 0;
    named_averages pending;
    std::size_t id_index = 0; // the field that holds the ID
    schedule_reading schedule;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        const std::string where = title + ":" + std::to_string(number);
        const std::vector<std::string_view> words = fields_of(line, has_decimal_commas(line));
        if (words.empty() || is_rule_line(line))
            continue;
        if (line.starts_with("Number of processes"))
            message::fail({where, report_hint});
        if (read_schedule_line(line, words, number, where, schedule, result))
            continue;
        // The header is the first line of the table, a schedule apart.
        const bool first = !seen_content;
        seen_content = true;
        // Two numbers alone are the averages, unless the header names two
        // columns; "avg nan nan" is letters, but the averages of an empty
        // batch.
        const bool averages_line =
            is_averages_word(words[0]) || (words.size() == 2 && result.columns.size() != 2 && two_numbers(words));
        if (first && !averages_line && all_letters(words)) {
            result.columns = header_columns(words, where);
            result.header_line = number;
            id_index = static_cast<std::size_t>(std::find(result.columns.begin(), result.columns.end(), column::id) -
                                                result.columns.begin());
            continue;
        }
        if (averages_line) {
            read_averages(words, number, where, pending, result);
            continue;
        }
        answer_row row{number, {}};
        row.fields.resize(words.size());
        for (std::size_t i = 0; i < words.size(); ++i)
            parse_whole(words[i], i == id_index, row.fields[i], where);
        result.rows.push_back(std::move(row));
    }
    if (!schedule.names.empty())
        message::fail(
            {title + ":" + std::to_string(result.schedule[schedule.names_lane].line),
             "a Gantt chart's names without the line of their times under them " + std::string(schedule_hint)});
    pending.flush(result);
    std::stable_sort(result.averages.begin(), result.averages.end(),
                     [](const answer_averages& a, const answer_averages& b) { return a.line < b.line; });
    result.lines = number;
    return result;
}

std::string column_text(column c)
{
    static constexpr std::array<const char*, 10> names = {"ID", "AT", "BT", "PR", "ET", "TAT", "WT", "RT", "IO", "IOW"};
    return names[static_cast<std::size_t>(c)];
}

} // namespace schedcheck
