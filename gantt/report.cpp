#include "gantt/report.h"

#include <algorithm>
#include <array>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "gantt/fields.h"
#include "io/ascii.h"
#include "message/message.h"
#include "report_format/report_format.h"
#include "sort/radix.h"

namespace gantt {

namespace {

std::string_view without_newline(std::string_view text)
{
    return text.substr(0, text.size() - 1);
}

// The prompts run together on one line, as a scheduler writes them when its
// input does not come from a terminal: pairs, or triples with a priority.
constexpr std::string_view pairs_prompt_line = "Number of processes: Arrival time and Burst time:";
constexpr std::string_view triples_prompt_line = "Number of processes: Arrival time, Burst time and Priority:";
static_assert(pairs_prompt_line.size() + 1 == report_format::count_prompt.size() + report_format::pairs_prompt.size());
static_assert(triples_prompt_line.size() + 1 ==
              report_format::count_prompt.size() + report_format::triples_prompt.size());

// A row of either shape.
using row = table_row;

struct slice {
    std::int32_t id, start, end;
};

// A row of `count` fields from their values, or a slice.
template <std::size_t count>
row row_of(const std::array<std::int32_t, count>& v)
{
    if constexpr (count == report_format::fields)
        return {v[0], v[1], v[2], 0, v[3], v[4], v[5]};
    else
        return {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

slice slice_of(const std::array<std::int32_t, report_format::slice_fields>& v)
{
    return {v[0], v[1], v[2]};
}

// The fields of a row of `count` fields at `p`, or of a slice; the end of
// the last, or nothing.
template <std::size_t count>
const char* parse_row_fields(const char* p, row& into)
{
    std::array<std::int32_t, count> v{};
    const char* const end = fields::parse_fields(p, v);
    into = row_of(v);
    return end;
}

const char* parse_slice_fields(const char* p, slice& into)
{
    std::array<std::int32_t, report_format::slice_fields> v{};
    const char* const end = fields::parse_fields(p, v);
    into = slice_of(v);
    return end;
}

// A whole line at `p` ended by a newline, as `parse(p, into)` reads it:
// the end of the line, or nothing.
template <class Parse, class Into>
const char* parse_line_at(const char* p, Into& into, Parse parse)
{
    const char* const end = parse(p, into);
    return end != nullptr && *end == '\n' ? end + 1 : nullptr;
}

// The line is exactly what `parse` reads.
template <class Parse, class Into>
bool parse_line(std::string_view line, Into& into, Parse parse)
{
    return parse(line.data(), into) == line.data() + line.size();
}

// "FILE:LINE", the file's name made printable.
std::string where(const std::string& place, std::int64_t line)
{
    return place + ":" + std::to_string(line);
}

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

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// The line as the exact format would have it: without its carriage return,
// each run of blanks between two other characters one tab. `scratch`
// holds the result when it differs from `line`. Two lines that differ
// only by what is taken here have the same exact form.
std::string_view exact_form(std::string_view line, std::string& scratch)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    bool plain = true;
    for (std::size_t i = 0; i + 1 < line.size() && plain; ++i)
        plain = !(line[i] == ' ' || (line[i] == '\t' && line[i + 1] == '\t'));
    if (plain)
        return line;
    scratch.clear();
    std::size_t i = 0;
    while (i < line.size() && blank(line[i]))
        scratch += line[i++];
    std::size_t end = line.size();
    while (end > i && blank(line[end - 1]))
        --end;
    while (i < end) {
        if (blank(line[i])) {
            while (blank(line[i]))
                ++i;
            scratch += '\t';
        } else {
            scratch += line[i++];
        }
    }
    scratch.append(line.substr(end));
    return scratch;
}

// Two lines equal but for what is taken here; a line of tabs without a
// space keeps its tabs as written, so that the averages line's tabs still
// say which table it is under.
bool same(std::string_view line, std::string_view exact)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (line.find(' ') == std::string_view::npos)
        return line == exact;
    std::string a;
    std::string b;
    return exact_form(line, a) == exact_form(exact, b);
}

} // namespace leniency

// The words of a line split at its blanks.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (leniency::blank(line[i]) || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !leniency::blank(line[i]) && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool integer_word(std::string_view word)
{
    if (word.starts_with('-'))
        word.remove_prefix(1);
    return !word.empty() && word.size() <= 10 &&
        std::all_of(word.begin(), word.end(), [](char c) { return io::is_digit(c); });
}

// What a refused line looks like, in a user's words: the likely causes
// after `what`, or nothing to add. `fields` is the number of integers the
// line should hold, or 0.
std::string hints(std::string_view line, std::size_t fields)
{
    std::vector<std::string> said;
    const std::vector<std::string_view> words = words_of(line);
    const bool integers = !words.empty() && std::all_of(words.begin(), words.end(), integer_word);
    const std::string spaced = line.find(' ') != std::string_view::npos ? ", columns separated by spaces" : "";
    const auto shapes = std::minmax(report_format::fields, report_format::priority_fields);
    if (integers && std::minmax(fields, words.size()) == shapes)
        said.emplace_back(words.size() == report_format::priority_fields ? "7 fields, as in a table with PR"
                                                                         : "6 fields, as in a table without PR");
    else if (fields > 0 && integers && words.size() < fields)
        said.push_back(std::to_string(words.size()) + " of its " + std::to_string(fields) + " fields" + spaced +
                       ": a terminal's wrapped or cut line?");
    else if (fields > 0 && integers && words.size() > fields)
        said.push_back(std::to_string(words.size()) + " fields, not " + std::to_string(fields) + spaced +
                       ": two lines run together?");
    const std::string_view ended = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    if (!ended.empty() && (leniency::blank(ended.front()) || leniency::blank(ended.back())))
        said.emplace_back("a blank at the start or the end of the line, which no report has");
    if (line.ends_with('\r'))
        said.emplace_back("Windows (CRLF) line ends, which are read as well");
    std::string text;
    for (const std::string& s : said)
        text += (text.empty() ? " (" : "; ") + s;
    return text.empty() ? text : text + ")";
}

// A line quoted for a message that says what is wrong with it, with the
// likely causes (which the cut of a long line would hide).
std::string quoted_line(std::string_view line, std::string_view what, std::size_t fields = 0)
{
    return message::quoted(line) + " " + std::string(what) + hints(line, fields);
}

// The header line refused: a batch given for its report is said so.
std::string not_the_header(std::string_view line)
{
    const std::vector<std::string_view> words = words_of(line);
    if (!words.empty() && std::all_of(words.begin(), words.end(), integer_word))
        return message::quoted(line) +
            " is not the header line: this is a batch (a count and pairs): run it through fcfs or sjf first "
            "(or srtf, roundrobin or priority)";
    return quoted_line(line, "is not the header line");
}

// The checks of one row that need nothing but the row; `at` gives the
// place for a message.
template <class Place>
[[gnu::always_inline]] inline void check_row(const row& r, const Place& at)
{
    // Most rows pass every check: tested at once, the names made only
    // for a message.
    if ((r.at | r.bt | r.pr | r.et | r.tat | r.wt) >= 0 && std::int64_t{r.tat} == std::int64_t{r.et} - r.at &&
        std::int64_t{r.wt} == std::int64_t{r.tat} - r.bt) [[likely]]
        return;
    const std::array<std::pair<const char*, std::int32_t>, 6> times{{{"arrival time", r.at},
                                                                     {"burst time", r.bt},
                                                                     {"priority", r.pr},
                                                                     {"completion time", r.et},
                                                                     {"turnaround time", r.tat},
                                                                     {"waiting time", r.wt}}};
    for (const auto& [name, value] : times)
        if (value < 0) [[unlikely]]
            message::fail({at(), process_name(r.id), std::string(name) + " " + std::to_string(value) + " is negative"});
    const std::int64_t tat = std::int64_t{r.et} - r.at;
    if (r.tat != tat) [[unlikely]]
        message::fail({at(), process_name(r.id),
                       "turnaround time " + std::to_string(r.tat) + " is not ET - AT = " + std::to_string(tat)});
    const std::int64_t wt = std::int64_t{r.tat} - r.bt;
    if (r.wt != wt) [[unlikely]]
        message::fail({at(), process_name(r.id),
                       "waiting time " + std::to_string(r.wt) + " is not TAT - BT = " + std::to_string(wt)});
}

// LSD radix sort of the runs by start time, a digit of `radix` a pass,
// each pass stable and a pass skipped where every start has the same digit.
// The counts of the digits are taken in a pass before the sort (only a
// report without slices is sorted). Then the runs that share a start are
// put in order of end (the instants first) and id.
using radix::digit;
using radix::passes;

struct digit_counts {
    std::vector<radix::counts> of_pass = std::vector<radix::counts>(passes);

    void add(std::int32_t start)
    {
        for (int pass = 0; pass < passes; ++pass)
            ++of_pass[static_cast<std::size_t>(pass)][digit(start, pass)];
    }
};

void sort_in_time_order(memory::large_vector<run>& runs, digit_counts& counts)
{
    const std::size_t size = runs.size();
    // Each pass moves the runs between the two vectors; they are copied
    // back when an odd number of passes was made.
    memory::large_vector<run> spare(size);
    run* from = runs.data();
    run* to = spare.data();
    for (int pass = 0; pass < passes; ++pass) {
        auto& count = counts.of_pass[static_cast<std::size_t>(pass)];
        if (size == 0 || count[digit(from[0].start, pass)] == size)
            continue;
        radix::to_starts(count);
        for (std::size_t i = 0; i < size; ++i)
            to[count[digit(from[i].start, pass)]++] = from[i];
        std::swap(from, to);
    }
    if (from != runs.data())
        std::copy(from, from + size, runs.data());
    for (auto group = runs.begin(); group != runs.end();) {
        const auto next = std::find_if(group, runs.end(), [&](const run& r) { return r.start != group->start; });
        if (next - group > 1)
            std::sort(group, next,
                      [](const run& a, const run& b) { return a.end != b.end ? a.end < b.end : a.id < b.id; });
        group = next;
    }
}

} // namespace

std::string process_name(std::int32_t id)
{
    std::string name = "P";
    return name += std::to_string(id);
}

// The source holds a zero byte after what was read, which ends every line
// with a byte that is no digit.
line_source::line_source(int fd) : source_(fd, longest_line + 1)
{
    struct stat file {};
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && at >= 0 && at <= file.st_size)
        size_ = static_cast<std::uint64_t>(file.st_size - at);
}

line_source::line_source(std::string_view memory)
    : source_(memory), memory_(source_.data(), source_.size()), size_(memory.size()), end_(memory.size()), at_end_(true)
{
}

bool line_source::fill()
{
    const std::size_t got = source_.read_more(begin_);
    taken_before_ += begin_;
    begin_ = 0;
    end_ = source_.size();
    at_end_ = got == 0;
    memory_ = std::string_view(source_.data(), end_);
    return got > 0;
}

std::string_view line_source::ahead(std::size_t least)
{
    while (end_ - begin_ < least && !at_end_)
        fill();
    return memory_.substr(begin_, end_ - begin_);
}

bool line_source::next(std::string_view& line)
{
    cut_ = false;
    unended_ = false;
    for (;;) {
        const std::size_t newline = memory_.find('\n', begin_);
        if (newline != std::string_view::npos && newline < end_) {
            line = memory_.substr(begin_, newline - begin_);
            begin_ = newline + 1;
            ++number_;
            return true;
        }
        if (at_end_ || end_ - begin_ == source_.capacity()) {
            if (begin_ == end_)
                return false;
            // The last line without its newline, or a line too long.
            cut_ = !at_end_;
            unended_ = at_end_;
            line = memory_.substr(begin_, end_ - begin_);
            begin_ = end_;
            ++number_;
            return true;
        }
        fill();
    }
}

namespace {

// The room for runs at first, and the most it grows by at once.
constexpr std::size_t first_rows = 1024;
constexpr std::size_t most_growth = 1024;

// A row of the longest, seven fields of ten digits and a sign each, with
// their tabs and the newline, or the vectorised reader's window if larger.
constexpr std::size_t longest_row =
    std::max(report_format::priority_fields * 12, fields::window<report_format::priority_fields>);
constexpr std::size_t longest_slice =
    std::max(report_format::slice_fields * 12, fields::window<report_format::slice_fields>);

// Slices are kept to be drawn one by one while there are at most as many
// as the processes, or as a chart could label; past that, as busy
// stretches.
constexpr std::size_t least_slices_kept = 4096;

// A process of a report with slices as its row gave it and its slices
// have shown it so far: all a slice is checked against, in one record, so
// that a slice of a process not seen for a while takes one fetch from
// memory.
struct process_state {
    std::int32_t start; // of its row's run: et - bt
    std::int32_t end; // its completion time
    std::int32_t arrival;
    std::int32_t done = 0; // the time held, at most the burst
    std::int32_t first_start = -1; // -1 before the first slice
    std::int32_t last_end = 0;
    std::int64_t last_line = 0; // of its last slice
};

// What the slices before the next have shown of the whole schedule.
struct schedule_so_far {
    std::int32_t free_at = 0; // the end of the slice before
    std::int32_t holder = -1; // its process
    std::int32_t running = -1; // the last process that took time
    std::int64_t switches = 0; // context switches
};

// The slices parsed ahead of their checks at most: a record's first use
// would wait on memory, as ids come in no order, so each is asked for as
// its slice is parsed and is there when the slice is checked.
constexpr std::size_t slices_ahead = 256;

// The reading of one report, a step a function, in the order of its lines:
// the header, the rows, the averages line; then for a report without
// slices the overlap check of the rows, the figures and the averages, and
// the end; for one with slices the averages, the slices' header, each
// slice, and the checks of each process's slices at the end. Each fault is
// thrown at the step that finds it, named with the line it is on.
class reader {
public:
    reader(line_source& lines, std::string title, keep what)
        : lines_(lines),
          result_{std::move(title), {}, true, false, false, {}, {}, {}},
          place_(message::printable(result_.title)),
          keep_table_(what == keep::table)
    {
    }

    report read()
    {
        read_header();
        read_rows();
        const std::string averages(line_);
        const std::int64_t averages_line = lines_.number();
        const bool averages_unended = lines_.unended();
        // The line after the averages tells whether slices follow. When
        // none do, it and a missing newline of the averages are faults
        // found now but thrown after the overlap check and the averages,
        // so that the fault named is always the first in the report.
        const bool more = next_line();
        result_.sliced = more && leniency::same(line_, without_newline(report_format::slices_title));
        work_out_figures();
        if (result_.sliced) {
            read_slices(averages, averages_line);
            return std::move(result_);
        }
        check_overlap();
        check_averages(averages, averages_line);
        if (averages_unended)
            message::fail({where(place_, averages_line), quoted_line(averages, "ends the input without its newline")});
        if (more)
            message::fail({here(), quoted_line(line_, "follows the averages line")});
        return std::move(result_);
    }

private:
    std::string here() const { return where(place_, std::max<std::int64_t>(lines_.number(), 1)); }
    std::int64_t row_line(std::int32_t id) const { return first_row_line_ + id; }

    // The next line into `line_`; false at the end of the input. A failed
    // read is told with the report's name.
    bool next_line()
    {
        bool more = false;
        try {
            more = lines_.next(line_);
        } catch (const message::failure& problem) {
            message::fail({place_, problem.what()});
        }
        if (lines_.cut())
            message::fail({here(), "a line longer than " + std::to_string(line_source::longest_line) + " bytes"});
        return more;
    }

    // The bytes ahead, at least `least` of them unless the input ends.
    std::string_view ahead(std::size_t least)
    {
        try {
            return lines_.ahead(least);
        } catch (const message::failure& problem) {
            message::fail({place_, problem.what()});
        }
    }

    // The line just accepted was ended by its newline, as every line is.
    void require_newline() const
    {
        if (lines_.unended())
            message::fail({here(), quoted_line(line_, "ends the input without its newline")});
    }

    // The header of either shape, after the prompts' line when they
    // reached the report.
    void read_header()
    {
        bool more = next_line();
        // The prompts tell the table's shape: pairs, or triples.
        std::optional<bool> prompted_triples;
        if (more && (leniency::same(line_, pairs_prompt_line) || leniency::same(line_, triples_prompt_line))) {
            prompted_triples = leniency::same(line_, triples_prompt_line);
            more = next_line();
        }
        if (!more)
            message::fail({here(), "the header line is missing (end of input)"});
        if (leniency::same(line_, without_newline(report_format::priority_header)))
            priorities_ = result_.priorities = true;
        else if (!leniency::same(line_, without_newline(report_format::header)))
            message::fail({here(), not_the_header(line_)});
        if (prompted_triples && *prompted_triples != priorities_)
            message::fail(
                {here(),
                 quoted_line(line_,
                             priorities_ ? "has a PR column, which the prompts for pairs before it do not ask for"
                                         : "has no PR column, which the prompts for triples before it ask for")});
        require_newline();
    }

    // The rows up to the averages line, which is left in `line_`.
    void read_rows()
    {
        first_row_line_ = lines_.number() + 1;
        result_.runs.reserve(first_rows);
        if (priorities_)
            read_rows_of<report_format::priority_fields>();
        else
            read_rows_of<report_format::fields>();
    }

    // The loop of `read_rows` for rows of `count` fields: the whole rows
    // that lie in the buffer read where they lie by the vectorised
    // reader, and any other line, or the last few of the buffer, by
    // `next_row`.
    template <std::size_t count>
    void read_rows_of()
    {
        for (;;) {
            const std::string_view rest = ahead(longest_row);
            const char* p = rest.data();
            const char* const stop = rest.data() + rest.size();
            std::array<std::int32_t, count> v{};
            while (static_cast<std::size_t>(stop - p) >= fields::window<count>) {
                const char* const end = fields::parse_line_vectorised(p, v);
                if (end == nullptr)
                    break;
                lines_.take_line(static_cast<std::size_t>(end - p));
                add(row_of(v));
                p = end;
            }
            row r{};
            if (!next_row<count>(r))
                return;
            add(r);
        }
    }

    // The next row into `r`; false at the averages line. It reads the
    // lines the vectorised loop leaves: a whole row of another form is
    // read where it lies; any other line, found by its newline, is the
    // averages line or a fault.
    template <std::size_t fields>
    bool next_row(row& r)
    {
        const std::string_view rest = ahead(longest_row);
        if (const char* end = parse_line_at(rest.data(), r, parse_row_fields<fields>)) {
            lines_.take_line(static_cast<std::size_t>(end - rest.data()));
            return true;
        }
        if (!next_line())
            message::fail({here(), "the averages line is missing (end of input)"});
        if (line_.starts_with("avg:"))
            return false;
        if (!parse_line(leniency::exact_form(line_, scratch_), r, parse_row_fields<fields>))
            message::fail({here(),
                           quoted_line(line_,
                                       fields == report_format::fields ? "is not a row of six integers"
                                                                       : "is not a row of seven integers",
                                       fields)});
        require_newline();
        return true;
    }

    // Room for more runs, as many as the rows read so far say the rest
    // of the input holds, but at most `most_growth` times the room there
    // is: the memory follows the rows, and a file far larger than its
    // report (junk after it, or a hole) cannot claim more. A guess that is
    // right, as for a file that holds one report, takes few moves.
    void grow()
    {
        memory::large_vector<run>& runs = result_.runs;
        const std::size_t rows = runs.size();
        // The rows so far over the share of the input they took.
        const double guess = lines_.size() > lines_.taken()
            ? static_cast<double>(rows) * static_cast<double>(lines_.size()) / static_cast<double>(lines_.taken())
            : 0;
        const double most = static_cast<double>(most_growth) * static_cast<double>(runs.capacity());
        runs.reserve(std::max(2 * rows, static_cast<std::size_t>(std::min(guess, most)) + 1));
    }

    // A row checked on its own and in id order, then taken as a run.
    [[gnu::always_inline]] void add(const row& r)
    {
        if (result_.runs.size() == result_.runs.capacity()) [[unlikely]]
            grow();
        const auto expected_id = static_cast<std::int64_t>(result_.runs.size());
        if (r.id != expected_id)
            message::fail({here(),
                           "the row of " + process_name(r.id) + " where " +
                               process_name(static_cast<std::int32_t>(expected_id)) +
                               "'s should be (rows come in id order from 0)"});
        check_row(r, [this] { return here(); });
        result_.runs.push_back({r.et - r.bt, r.et, r.id, r.at});
        if (keep_table_)
            result_.table.push_back(r);
        tat_total_ += r.tat;
        wt_total_ += r.wt;
        figures& summary = result_.summary;
        summary.makespan = std::max<std::int64_t>(summary.makespan, r.et);
        summary.busy += r.bt;
        if (!summary.longest_wait || r.wt > *summary.longest_wait) {
            summary.longest_wait = r.wt;
            summary.longest_waiter = r.id;
        }
    }

    // The runs put in time order, where none may start before the one
    // holding the processor ends; the processes that took no time come
    // before the one that starts at their instant.
    void check_overlap()
    {
        digit_counts counts;
        for (const run& r : result_.runs)
            counts.add(r.start);
        sort_in_time_order(result_.runs, counts);
        std::int32_t free_at = 0;
        std::int32_t holder = -1;
        for (const run& r : result_.runs) {
            if (r.start < free_at)
                message::fail({where(place_, row_line(r.id)),
                               process_name(r.id) + " runs from " + std::to_string(r.start) + " to " +
                                   std::to_string(r.end) + " while " + process_name(holder) +
                                   " holds the processor until " + std::to_string(free_at)});
            if (r.end > free_at || holder < 0) {
                free_at = r.end;
                holder = r.id;
            }
        }
    }

    // The figures of the rows, and of a schedule without slices, where a
    // process first runs at et - bt, so that its response is its wait,
    // and the processor passes from each process that takes time to the
    // next.
    void work_out_figures()
    {
        figures& summary = result_.summary;
        summary.processes = static_cast<std::int64_t>(result_.runs.size());
        summary.idle = summary.makespan - summary.busy;
        if (summary.makespan > 0) {
            const auto makespan = static_cast<double>(summary.makespan);
            summary.utilisation = 100.0 * static_cast<double>(summary.busy) / makespan;
            summary.throughput = static_cast<double>(summary.processes) / makespan;
        }
        if (result_.sliced)
            return;
        summary.longest_response = summary.longest_wait;
        summary.longest_responder = summary.longest_waiter;
        std::int64_t running = 0;
        for (const run& r : result_.runs)
            running += r.end > r.start ? 1 : 0;
        summary.context_switches = std::max<std::int64_t>(running - 1, 0);
    }

    // The schedulers add the times up in order of completion, which is
    // time order for the runs of a schedule without slices; the averages
    // line must be what those sums give.
    void check_averages(const std::string& averages, std::int64_t averages_line)
    {
        double tat_sum = static_cast<double>(tat_total_);
        double wt_sum = static_cast<double>(wt_total_);
        if (!report_format::integer_totals_are_exact(tat_total_)) {
            tat_sum = 0;
            wt_sum = 0;
            for (const run& r : completion_order()) {
                tat_sum += static_cast<double>(r.end - r.arrival);
                wt_sum += static_cast<double>(r.start - r.arrival);
            }
        }
        figures& summary = result_.summary;
        const auto count = static_cast<double>(summary.processes);
        const std::string_view prefix =
            priorities_ ? report_format::priority_averages_prefix : report_format::averages_prefix;
        const std::string expected = report_format::averages_line(tat_sum / count, wt_sum / count, prefix);
        if (!leniency::same(averages, without_newline(expected))) {
            const std::string_view both = without_newline(expected).substr(prefix.size());
            const std::size_t tab = both.find('\t');
            message::fail(
                {where(place_, averages_line),
                 quoted_line(averages,
                             "does not match the rows, whose averages are " + std::string(both.substr(0, tab)) +
                                 " and " + std::string(both.substr(tab + 1)))});
        }
        if (summary.processes > 0) {
            summary.average_turnaround = tat_sum / count;
            summary.average_waiting = wt_sum / count;
            if (!result_.sliced)
                summary.average_response = summary.average_waiting;
        }
    }

    // The processes in order of completion: the runs in time order for a
    // schedule without slices; with slices, the order of their last
    // slices, which the slices' lines give. Only sums past 2^53 need it.
    memory::large_vector<run> completion_order() const
    {
        memory::large_vector<run> order(result_.sliced ? processes_.size() : result_.runs.size());
        if (!result_.sliced) {
            std::copy(result_.runs.begin(), result_.runs.end(), order.begin());
            return order;
        }
        for (std::size_t id = 0; id < processes_.size(); ++id) {
            const process_state& p = processes_[id];
            order[id] = {p.start, p.end, static_cast<std::int32_t>(id), p.arrival};
        }
        std::sort(order.begin(), order.end(), [&](const run& a, const run& b) {
            return processes_[static_cast<std::size_t>(a.id)].last_line <
                processes_[static_cast<std::size_t>(b.id)].last_line;
        });
        return order;
    }

    // The section of slices, after the averages line: its header, then a
    // slice a line to the end of the input, each checked against the
    // table and the slice before it as it comes, and each process's
    // slices checked against its row at the end.
    void read_slices(const std::string& averages, std::int64_t averages_line)
    {
        // The rows become the records the slices are checked against, and
        // the runs to draw are the slices, in the rows' memory.
        processes_.resize(result_.runs.size());
        for (const run& r : result_.runs)
            processes_[static_cast<std::size_t>(r.id)] = {r.start, r.end, r.arrival};
        memory::large_vector<run>().swap(result_.runs);
        result_.runs.reserve(std::max(processes_.size(), least_slices_kept));
        // The averages are checked first when the totals are exact, as
        // they are but for the largest reports; past 2^53 the sums follow
        // the order of completion, which only the slices tell.
        const bool exact = report_format::integer_totals_are_exact(tat_total_);
        if (exact)
            check_averages(averages, averages_line);
        if (!next_line())
            message::fail({here(), "the slices' header line is missing (end of input)"});
        if (!leniency::same(line_, without_newline(report_format::slices_header)))
            message::fail({here(), quoted_line(line_, "is not the slices' header line")});
        require_newline();
        read_each_slice();
        // Busy stretches take less room than the slices they were made
        // of: the rest goes back before the waits take theirs.
        if (!result_.each_process_shown)
            result_.runs = memory::large_vector<run>(result_.runs.begin(), result_.runs.end());
        check_each_process();
        if (!exact)
            check_averages(averages, averages_line);
    }

    // The slices to the end of the input: as many whole lines as lie in
    // the buffer parsed at once, up to `slices_ahead`, each record asked
    // for as its slice is parsed, and then each slice checked; a line
    // the vectorised reader does not take, and the last few of the
    // buffer, one at a time.
    void read_each_slice()
    {
        std::array<slice, slices_ahead> parsed;
        // The loop's own: nothing after the slices needs it.
        schedule_so_far last;
        constexpr std::size_t fields = report_format::slice_fields;
        for (;;) {
            const std::int64_t first_line = lines_.number() + 1;
            const std::string_view rest = ahead(longest_slice);
            const char* p = rest.data();
            const char* const stop = rest.data() + rest.size();
            std::size_t count = 0;
            std::array<std::int32_t, fields> v{};
            while (count < slices_ahead && static_cast<std::size_t>(stop - p) >= fields::window<fields>) {
                const char* const end = fields::parse_line_vectorised(p, v);
                if (end == nullptr)
                    break;
                parsed[count++] = slice_of(v);
                if (static_cast<std::size_t>(v[0]) < processes_.size())
                    __builtin_prefetch(&processes_[static_cast<std::size_t>(v[0])]);
                p = end;
            }
            lines_.take_lines(static_cast<std::size_t>(p - rest.data()), count);
            for (std::size_t i = 0; i < count; ++i)
                add(parsed[i], first_line + static_cast<std::int64_t>(i), last);
            if (count == slices_ahead)
                continue;
            slice s{};
            if (!next_slice(s))
                break;
            add(s, lines_.number(), last);
        }
        result_.summary.context_switches = last.switches;
    }

    // The next slice into `s`, from the lines the vectorised loop leaves;
    // false at the end of the input.
    bool next_slice(slice& s)
    {
        const std::string_view rest = ahead(longest_slice);
        if (const char* end = parse_line_at(rest.data(), s, parse_slice_fields)) {
            lines_.take_line(static_cast<std::size_t>(end - rest.data()));
            return true;
        }
        if (!next_line())
            return false;
        if (!parse_line(leniency::exact_form(line_, scratch_), s, parse_slice_fields))
            message::fail(
                {here(), quoted_line(line_, "is not a slice of three integers", report_format::slice_fields)});
        require_newline();
        return true;
    }

    // A slice on line `line` checked against its process and the slice
    // before it, then tallied, counted and kept to be drawn.
    void add(const slice& s, std::int64_t line, schedule_so_far& last)
    {
        if (!fits(s, last)) [[unlikely]]
            refuse(s, line, last);
        process_state& p = processes_[static_cast<std::size_t>(s.id)];
        p.done += s.end - s.start;
        if (p.first_start < 0)
            p.first_start = s.start;
        p.last_end = s.end;
        p.last_line = line;
        if (s.end > s.start) {
            if (last.running >= 0 && last.running != s.id)
                ++last.switches;
            last.running = s.id;
        }
        last.free_at = s.end;
        last.holder = s.id;
        keep({s.start, s.end, s.id, p.arrival});
    }

    // Every check of `refuse` passes. A start before the processor is
    // free is refused, and it is never free before 0, so a negative time
    // needs no test of its own.
    bool fits(const slice& s, const schedule_so_far& last) const
    {
        if (static_cast<std::uint32_t>(s.id) >= processes_.size() || s.start < last.free_at || s.end < s.start)
            return false;
        // Neither difference can overflow now: 0 <= start <= end, and the
        // time held is at most the burst.
        const process_state& p = processes_[static_cast<std::size_t>(s.id)];
        return s.start >= p.arrival && s.end <= p.end && s.end - s.start <= (p.end - p.start) - p.done;
    }

    // The first check a slice that does not fit fails, thrown.
    [[noreturn, gnu::cold, gnu::noinline]] void refuse(const slice& s, std::int64_t line,
                                                       const schedule_so_far& last) const
    {
        const std::string at = where(place_, line);
        const auto runs = [&] {
            return process_name(s.id) + " runs from " + std::to_string(s.start) + " to " + std::to_string(s.end);
        };
        if (s.id < 0 || static_cast<std::size_t>(s.id) >= processes_.size())
            message::fail({at, "a slice of " + process_name(s.id) + ", which is not in the table"});
        for (const auto& [name, value] : {std::pair{"slice start", s.start}, std::pair{"slice end", s.end}})
            if (value < 0)
                message::fail(
                    {at, process_name(s.id), std::string(name) + " " + std::to_string(value) + " is negative"});
        if (s.end < s.start)
            message::fail({at, runs() + ", which ends before it starts"});
        if (s.start < last.free_at)
            message::fail({at,
                           runs() + " while " + process_name(last.holder) + " holds the processor until " +
                               std::to_string(last.free_at)});
        const process_state& process = processes_[static_cast<std::size_t>(s.id)];
        if (s.start < process.arrival)
            message::fail({at, runs() + " before it arrives at " + std::to_string(process.arrival)});
        if (s.end > process.end)
            message::fail({at, runs() + " past its completion time " + std::to_string(process.end)});
        const std::int64_t done = std::int64_t{process.done} + (s.end - s.start);
        const std::int32_t burst = process.end - process.start;
        message::fail({at,
                       process_name(s.id) + "'s slices add up to " + std::to_string(done) +
                           " by this one, more than its burst time " + std::to_string(burst)});
    }

    // A slice kept as it is while the slices are few enough; past that,
    // the slices kept so far and every one after are merged into busy
    // stretches.
    void keep(const run& r)
    {
        memory::large_vector<run>& runs = result_.runs;
        if (result_.each_process_shown && runs.size() == runs.capacity() && !keep_table_) [[unlikely]]
            merge_into_busy_stretches();
        if (result_.each_process_shown) {
            runs.push_back(r);
            return;
        }
        if (r.end == r.start)
            return; // no busy time
        if (!runs.empty() && runs.back().end == r.start)
            runs.back().end = r.end;
        else
            runs.push_back({r.start, r.end, busy_stretch, 0});
    }

    void merge_into_busy_stretches()
    {
        memory::large_vector<run>& runs = result_.runs;
        result_.each_process_shown = false;
        std::size_t kept = 0;
        for (const run& r : runs) {
            if (r.end == r.start)
                continue;
            if (kept > 0 && runs[kept - 1].end == r.start)
                runs[kept - 1].end = r.end;
            else
                runs[kept++] = {r.start, r.end, busy_stretch, 0};
        }
        runs.resize(kept);
    }

    // At the end of the slices, each process has had its burst and ended
    // at its completion time; in the same pass, its wait is kept and its
    // response (from its first slice) counted.
    void check_each_process()
    {
        figures& summary = result_.summary;
        result_.waits.resize(processes_.size());
        std::int64_t total = 0;
        std::int32_t longest = -1; // a response is never negative
        std::int32_t longest_id = -1;
        for (std::size_t id = 0; id < processes_.size(); ++id) {
            const process_state& p = processes_[id];
            if (p.first_start < 0 || p.done != p.end - p.start || p.last_end != p.end) [[unlikely]]
                refuse_process(static_cast<std::int32_t>(id));
            result_.waits[id] = p.start - p.arrival;
            const std::int32_t response = p.first_start - p.arrival;
            total += response;
            if (response > longest) {
                longest = response;
                longest_id = static_cast<std::int32_t>(id);
            }
        }
        summary.processes = static_cast<std::int64_t>(processes_.size());
        if (processes_.empty())
            return;
        summary.average_response = static_cast<double>(total) / static_cast<double>(processes_.size());
        summary.longest_response = longest;
        summary.longest_responder = longest_id;
    }

    // The first check of `check_each_process` that process `id` fails,
    // thrown.
    [[noreturn, gnu::cold, gnu::noinline]] void refuse_process(std::int32_t id) const
    {
        const process_state& p = processes_[static_cast<std::size_t>(id)];
        const auto name = process_name(id);
        if (p.first_start < 0)
            message::fail({where(place_, row_line(id)), name + " has no slice"});
        const std::int32_t burst = p.end - p.start;
        if (p.done < burst)
            message::fail({where(place_, p.last_line),
                           name + "'s slices add up to " + std::to_string(p.done) + ", less than its burst time " +
                               std::to_string(burst)});
        message::fail({where(place_, p.last_line),
                       name + "'s last slice ends at " + std::to_string(p.last_end) + ", not at its completion time " +
                           std::to_string(p.end)});
    }

    line_source& lines_;
    report result_;
    std::string place_; // the report's name, printable, for messages
    std::string_view line_; // the line read last
    std::string scratch_; // its exact form, when it differs
    bool priorities_ = false; // the table has a PR column
    bool keep_table_ = false; // the rows kept, and every slice
    // The line of the first row: the rows follow it in id order, one a
    // line, and a message names the row of a process by its id.
    std::int64_t first_row_line_ = 0;
    std::int64_t tat_total_ = 0;
    std::int64_t wt_total_ = 0;
    // With slices: what each process's row and slices have shown, in id
    // order (the slice before the next is the slices' loop's own).
    memory::large_vector<process_state> processes_;
};

} // namespace

report read_report(line_source& lines, std::string title, keep what)
{
    return reader(lines, std::move(title), what).read();
}

report read_report(std::string_view text, std::string title, keep what)
{
    line_source lines(text);
    return read_report(lines, std::move(title), what);
}

} // namespace gantt
