#include "tests/oracle/report_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <tuple>

namespace model {

namespace {

constexpr std::size_t longest_line = 65536;
constexpr std::string_view pairs_prompt = "Number of processes: Arrival time and Burst time:";
constexpr std::string_view triples_prompt = "Number of processes: Arrival time, Burst time and Priority:";
constexpr std::string_view pairs_header = "ID\tAT\tBT\tET\tTAT\tWT";
constexpr std::string_view triples_header = "ID\tAT\tBT\tPR\tET\tTAT\tWT";
constexpr std::string_view averages_start = "avg:";
constexpr std::string_view slices_title = "slices:";
constexpr std::string_view slices_header = "ID\tSTART\tEND";
constexpr std::string_view job_header = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW";
constexpr std::string_view extended_slices_header = "ID\tSTART\tEND\tCPU\tKIND";
constexpr std::string_view processors_title = "processors:";
constexpr std::string_view processors_header = "CPU\tBUSY\tSWITCH\tIDLE";
// A reader holds a processor's figures before the section says how many
// there are: a bound on their number keeps that memory small.
constexpr std::int64_t most_processors = 65536;

struct line {
    std::string_view text; // without its newline, or the CR before it
    bool ended = true; // by a newline
    std::int64_t number = 0; // from 1
    std::size_t size = 0; // as it stands in the input, a CR included
};

std::vector<line> split_lines(std::string_view text)
{
    std::vector<line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::int64_t number = static_cast<std::int64_t>(lines.size()) + 1;
        if (newline == std::string_view::npos) {
            lines.push_back({text, false, number, text.size()});
            break;
        }
        // A copy saved with Windows line ends reads the same.
        std::string_view ended = text.substr(0, newline);
        const std::size_t size = ended.size();
        if (ended.ends_with('\r'))
            ended.remove_suffix(1);
        lines.push_back({ended, true, number, size});
        text.remove_prefix(newline + 1);
    }
    return lines;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// `text` with each run of blanks strictly inside it made one `with`, as a
// copy from a terminal may have put spaces for tabs; blanks at either end
// are kept.
std::string inner_blanks_as(std::string_view text, char with)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos)
        return std::string(text);
    std::string result(text.substr(0, first));
    for (std::size_t i = first; i <= last; ++i) {
        if (blank(text[i])) {
            if (!blank(text[i - 1]))
                result += with;
        } else {
            result += text[i];
        }
    }
    result += text.substr(last + 1);
    return result;
}

// A line of words, as a prompt, a header or the averages line: exactly
// `expected`, or, when it holds a space, the same words with any blanks
// between them.
bool same_words(std::string_view text, std::string_view expected)
{
    if (text.find(' ') == std::string_view::npos)
        return text == expected;
    return inner_blanks_as(text, ' ') == inner_blanks_as(expected, ' ');
}

std::vector<std::string_view> split_fields(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = text.find('\t');
        fields.push_back(text.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        text.remove_prefix(tab + 1);
    }
}

// A field as "%d" would read it, digits with an optional "-", within 32
// bits; `canonical` when it is also as "%d" prints it.
struct field {
    std::int64_t value = 0;
    bool canonical = true;
};

std::optional<field> read_field(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > std::int64_t{1} << 31)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    const bool leading_zero = digits.size() > 1 && digits.front() == '0';
    return field{value, !leading_zero && !(negative && value == 0)};
}

// The fields of a line as numbers, if it has `count` of them; `canonical`
// false when one of them is not written as the schedulers write it.
struct numbers {
    std::vector<std::int64_t> values;
    bool canonical = true;
};

std::optional<numbers> read_numbers(std::string_view written, std::size_t count)
{
    // Any blanks between two fields part them as a tab does.
    const std::string text = inner_blanks_as(written, '\t');
    const std::vector<std::string_view> fields = split_fields(text);
    if (fields.size() != count)
        return std::nullopt;
    numbers result;
    for (const std::string_view f : fields) {
        const std::optional<field> n = read_field(f);
        if (!n)
            return std::nullopt;
        result.values.push_back(n->value);
        result.canonical = result.canonical && n->canonical;
    }
    return result;
}

// A batch's row has no I/O: its io and iow are 0.
struct row {
    std::int64_t id, at, bt, io, pr, et, tat, wt, iow;
    std::int64_t line;
};

enum class table_shape { pairs, triples, jobs };

// An extended slice's fields, the processor -1 for "-".
struct slice_fields {
    std::int64_t id, start, end, cpu;
    slice_kind kind;
    bool canonical;
};

std::optional<slice_fields> read_slice(std::string_view written)
{
    const std::string text = inner_blanks_as(written, '\t');
    const std::vector<std::string_view> fields = split_fields(text);
    if (fields.size() != 5)
        return std::nullopt;
    slice_fields s{};
    s.canonical = true;
    std::int64_t* const numbers[] = {&s.id, &s.start, &s.end};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<field> f = read_field(fields[i]);
        if (!f)
            return std::nullopt;
        *numbers[i] = f->value;
        s.canonical = s.canonical && f->canonical;
    }
    if (fields[4] == "run")
        s.kind = slice_kind::run;
    else if (fields[4] == "switch")
        s.kind = slice_kind::switching;
    else if (fields[4] == "io")
        s.kind = slice_kind::io;
    else
        return std::nullopt;
    if (s.kind == slice_kind::io) {
        if (fields[3] != "-")
            return std::nullopt;
        s.cpu = -1;
        return s;
    }
    const std::optional<field> cpu = read_field(fields[3]);
    if (!cpu)
        return std::nullopt;
    s.cpu = cpu->value;
    s.canonical = s.canonical && cpu->canonical;
    return s;
}

// Where a slice stands in the report's order: by end, then start, the
// processors' (by processor) before the I/O bursts (by id).
std::tuple<std::int64_t, std::int64_t, bool, std::int64_t> order_of(const report_slice& s)
{
    const bool io = s.kind == slice_kind::io;
    return {s.end, s.start, io, io ? s.id : s.cpu};
}

// What the slices so far hold of a processor, or of a process: the latest
// end of those that take time, and the instants (runs of a burst of 0), in
// time order.
struct holder {
    std::int64_t latest_end = 0;
    std::vector<std::int64_t> instants;
    std::int64_t first_line = 0; // of its first slice
    // A processor's switch not yet followed by its run: its line, process
    // and end.
    std::int64_t switch_line = 0;
    std::int32_t switched_to = 0;
    std::int64_t switch_end = 0;
    // Whether `s`, which ends no earlier than any of them, overlaps one.
    bool overlaps(const report_slice& s) const
    {
        if (s.start == s.end)
            return false; // only a slice that ends after it could hold it
        if (latest_end > s.start)
            return true;
        const auto inside = std::upper_bound(instants.begin(), instants.end(), s.start);
        return inside != instants.end() && *inside < s.end;
    }
    void add(const report_slice& s)
    {
        if (s.start == s.end)
            instants.push_back(s.start);
        else
            latest_end = std::max(latest_end, s.end);
    }
};

// A process's slices so far.
struct process_slices {
    holder held;
    std::int64_t run = 0;
    std::int64_t io = 0;
    std::int64_t count = 0;
    std::int64_t last_run_end = -1; // -1 before its first run
    std::int64_t last_line = 0;
};

// "%lg" as the schedulers print the averages.
std::string lg(double value)
{
    std::array<char, 64> text{};
    const int size = std::snprintf(text.data(), text.size(), "%lg", value);
    return std::string(text.data(), static_cast<std::size_t>(size));
}

class reader {
public:
    reader(std::string_view text, report_rules rules) : lines_(split_lines(text)), rules_(rules) {}

    report_reading read()
    {
        if (prompt_and_header() && rows() && schedule() && averages() && end())
            figures();
        return std::move(result_);
    }

private:
    bool refuse(report_fault fault, std::int64_t line, std::string why)
    {
        result_.fault = fault;
        result_.fault_line = line;
        result_.why = std::move(why);
        return false;
    }
    // Where a fault at the end of the input is named: its last line.
    std::int64_t last_line() const { return std::max<std::int64_t>(1, static_cast<std::int64_t>(lines_.size())); }
    bool at_end() const { return at_ == lines_.size(); }
    const line& current() const { return lines_[at_]; }
    bool too_long(const line& l)
    {
        if (l.size <= longest_line)
            return false;
        return !refuse(report_fault::line_too_long, l.number, "a line longer than 65536 bytes");
    }
    // Takes the current line, which is right but for, maybe, its newline.
    bool take()
    {
        const line& l = lines_[at_++];
        return l.ended || refuse(report_fault::no_newline, l.number, "no newline at the end");
    }

    bool prompt_and_header()
    {
        std::optional<bool> prompted_priority;
        if (!at_end() && !too_long(current()) &&
            (same_words(current().text, pairs_prompt) ||
             (rules_.with_slices && same_words(current().text, triples_prompt)))) {
            prompted_priority = same_words(current().text, triples_prompt);
            if (!take())
                return false;
        }
        if (at_end())
            return refuse(report_fault::layout, last_line(), "the header line is missing");
        if (too_long(current()))
            return false;
        priority_ = rules_.with_slices && same_words(current().text, triples_header);
        jobs_ = rules_.with_slices && same_words(current().text, job_header);
        if (!same_words(current().text, pairs_header) && !priority_ && !jobs_)
            return refuse(report_fault::layout, current().number, "not the header line");
        // A job list has no prompts.
        if (prompted_priority && (jobs_ || *prompted_priority != priority_))
            return refuse(report_fault::layout, current().number, "the header is not the prompt's");
        return take();
    }

    bool rows()
    {
        for (;;) {
            if (at_end())
                return refuse(report_fault::layout, last_line(), "the averages line is missing");
            if (too_long(current()))
                return false;
            if (current().text.starts_with(averages_start)) {
                // Its newline is judged after the overlap and the averages
                // themselves, whose faults come first.
                averages_ = &current();
                ++at_;
                return true;
            }
            if (!one_row())
                return false;
        }
    }

    bool one_row()
    {
        const line& l = current();
        if (jobs_)
            return one_job_row();
        const std::optional<numbers> n = read_numbers(l.text, priority_ ? 7 : 6);
        if (!n)
            return refuse(report_fault::layout, l.number, "not a row of integers");
        const std::vector<std::int64_t>& v = n->values;
        row r{};
        r.line = l.number;
        r.id = v[0];
        r.at = v[1];
        r.bt = v[2];
        r.io = 0;
        r.iow = 0;
        std::size_t next = 3;
        if (priority_)
            r.pr = v[next++];
        r.et = v[next++];
        r.tat = v[next++];
        r.wt = v[next++];
        if (r.id != static_cast<std::int64_t>(table_.size()))
            return refuse(report_fault::layout, l.number, "not the next id");
        if (std::min({r.at, r.bt, r.pr, r.et, r.tat, r.wt}) < 0)
            return refuse(report_fault::times, l.number, "a negative time or priority");
        if (r.tat != r.et - r.at)
            return refuse(report_fault::times, l.number, "TAT is not ET - AT");
        if (r.wt != r.tat - r.bt)
            return refuse(report_fault::times, l.number, "WT is not TAT - BT");
        if (!n->canonical)
            return refuse(report_fault::not_canonical, l.number, "a number not as the schedulers write it");
        table_.push_back(r);
        return take();
    }

    bool one_job_row()
    {
        const line& l = current();
        const std::optional<numbers> n = read_numbers(l.text, 9);
        if (!n)
            return refuse(report_fault::layout, l.number, "not a row of integers");
        const std::vector<std::int64_t>& v = n->values;
        const row r{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], l.number};
        if (r.id != static_cast<std::int64_t>(table_.size()))
            return refuse(report_fault::layout, l.number, "not the next id");
        if (std::min({r.at, r.bt, r.io, r.pr, r.et, r.tat, r.wt, r.iow}) < 0)
            return refuse(report_fault::times, l.number, "a negative time or priority");
        if (r.tat != r.et - r.at)
            return refuse(report_fault::times, l.number, "TAT is not ET - AT");
        if (r.tat != r.bt + r.io + r.wt + r.iow)
            return refuse(report_fault::times, l.number, "TAT is not BT + IO + WT + IOW");
        if (!n->canonical)
            return refuse(report_fault::not_canonical, l.number, "a number not as the schedulers write it");
        table_.push_back(r);
        return take();
    }

    // The runs, and whether they fit on one processor: a run a row from
    // ET - BT to ET, checked here, or the slices, checked as they are read.
    bool schedule()
    {
        sliced_ = rules_.with_slices && !at_end() && same_words(current().text, slices_title);
        if (sliced_ || jobs_)
            return true; // a job list's rows say nothing of when it ran
        std::vector<report_run> runs;
        for (const row& r : table_)
            runs.push_back({r.et - r.bt, r.et, static_cast<std::int32_t>(r.id), static_cast<std::int32_t>(r.at)});
        std::sort(runs.begin(), runs.end(), [](const report_run& a, const report_run& b) {
            return std::tie(a.start, a.end, a.id) < std::tie(b.start, b.end, b.id);
        });
        // A run overlaps one before it exactly when one of those that take
        // time ends after it starts, as the earlier start no later: only
        // then are they searched, plainly, for the first it overlaps. (A
        // search for every run would not end past a million rows.)
        std::int64_t latest_end = 0; // of the runs so far that take time
        for (std::size_t later = 0; later < runs.size(); ++later) {
            if (latest_end > runs[later].start)
                for (std::size_t earlier = 0; earlier < later; ++earlier)
                    if (overlap(runs[earlier], runs[later])) {
                        std::string why = "P";
                        why += std::to_string(runs[later].id);
                        why += " overlaps P";
                        why += std::to_string(runs[earlier].id);
                        return refuse(report_fault::overlap, table_[static_cast<std::size_t>(runs[later].id)].line,
                                      why);
                    }
            if (runs[later].end > runs[later].start)
                latest_end = std::max(latest_end, runs[later].end);
        }
        result_.runs = std::move(runs);
        return true;
    }

    bool averages()
    {
        std::string want = jobs_ ? "avg:\t\t\t\t\t\t" : priority_ ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t";
        if (table_.empty()) {
            want += jobs_ ? "-nan\t-nan\t-nan" : "-nan\t-nan";
        } else {
            // The sums in order of completion, in double precision: by ET,
            // and at one instant a process that ran before those of burst
            // 0. Among those the report does not keep the order, taken here
            // by id; the sums could only tell it apart past 2^53, beyond 4
            // million rows.
            std::vector<row> completed = table_;
            std::sort(completed.begin(), completed.end(), [](const row& a, const row& b) {
                return std::make_tuple(a.et, a.bt == 0, a.id) < std::make_tuple(b.et, b.bt == 0, b.id);
            });
            double tat = 0;
            double wt = 0;
            double iow = 0;
            for (const row& r : completed) {
                tat += static_cast<double>(r.tat);
                wt += static_cast<double>(r.wt);
                iow += static_cast<double>(r.iow);
            }
            const auto count = static_cast<double>(table_.size());
            result_.figures.average_turnaround = tat / count;
            result_.figures.average_waiting = wt / count;
            want += lg(tat / count) + "\t" + lg(wt / count);
            if (jobs_) {
                want += '\t';
                want += lg(iow / count);
            }
        }
        if (!same_words(averages_->text, want))
            return refuse(report_fault::averages, averages_->number, "the averages should read \"" + want + "\"");
        if (!averages_->ended)
            return refuse(report_fault::no_newline, averages_->number, "no newline at the end");
        return true;
    }

    bool end()
    {
        if (sliced_)
            return slices();
        if (jobs_)
            return refuse(report_fault::slices, at_end() ? last_line() : current().number,
                          "a job list's slices are missing");
        if (!at_end())
            return refuse(report_fault::layout, current().number, "a line after the averages line");
        return true;
    }

    // The section: the time order, each process's arrival, burst and
    // completion, slice by slice, then every process's total.
    bool slices()
    {
        if (!take())
            return false;
        if (at_end())
            return refuse(report_fault::slices, last_line(), "the slices' header is missing");
        if (too_long(current()))
            return false;
        if (same_words(current().text, extended_slices_header))
            return take() && extended_slices() && processors();
        if (jobs_ || !same_words(current().text, slices_header))
            return refuse(report_fault::slices, current().number, "not the slices' header");
        if (!take())
            return false;
        std::vector<std::int64_t> total(table_.size(), 0);
        std::vector<std::int64_t> last_end(table_.size(), -1);
        std::vector<std::int64_t> last_line(table_.size(), 0); // of each process's last slice
        std::vector<report_run> runs;
        for (; !at_end();) {
            const line& l = current();
            if (too_long(l))
                return false;
            const std::optional<numbers> n = read_numbers(l.text, 3);
            if (!n)
                return refuse(report_fault::slices, l.number, "not a slice of three integers");
            const std::int64_t id = n->values[0];
            const std::int64_t start = n->values[1];
            const std::int64_t stop = n->values[2];
            if (id < 0 || id >= static_cast<std::int64_t>(table_.size()))
                return refuse(report_fault::slices, l.number, "a slice of no process in the table");
            const row& r = table_[static_cast<std::size_t>(id)];
            const auto i = static_cast<std::size_t>(id);
            if (start > stop)
                return refuse(report_fault::slices, l.number, "a slice that ends before it starts");
            if (!runs.empty() && start < runs.back().end)
                return refuse(report_fault::slices, l.number, "a slice before the previous one ends");
            if (start < r.at)
                return refuse(report_fault::slices, l.number, "a slice before its process arrives");
            if (total[i] + (stop - start) > r.bt)
                return refuse(report_fault::slices, l.number, "slices longer than the burst");
            if (stop > r.et)
                return refuse(report_fault::slices, l.number, "a slice after its process completes");
            if (start == stop && (r.bt > 0 || last_end[i] >= 0))
                return refuse(report_fault::slices, l.number, "a slice of length 0 but a burst of 0's one");
            if (!n->canonical)
                return refuse(report_fault::not_canonical, l.number, "a number not as the schedulers write it");
            total[i] += stop - start;
            last_end[i] = stop;
            last_line[i] = l.number;
            runs.push_back({start, stop, static_cast<std::int32_t>(id), static_cast<std::int32_t>(r.at)});
            if (!take())
                return false;
        }
        for (std::size_t i = 0; i < table_.size(); ++i) {
            if (last_end[i] < 0)
                return refuse(report_fault::slices, table_[i].line, "a process without a slice");
            // What the slices add up to is known at the last of them.
            if (total[i] != table_[i].bt)
                return refuse(report_fault::slices, last_line[i], "slices shorter than the burst");
            if (last_end[i] != table_[i].et)
                return refuse(report_fault::slices, last_line[i], "the last slice does not end at ET");
        }
        result_.runs = std::move(runs);
        return true;
    }

    // The extended slices, to the processors' section or the end.
    bool extended_slices()
    {
        result_.extended = true;
        processes_.assign(table_.size(), {});
        while (!at_end() && !same_words(current().text, processors_title)) {
            if (too_long(current()) || !one_slice(current()) || !take())
                return false;
        }
        // A report cut short is named so, whatever its slices lack.
        if (at_end())
            return refuse(report_fault::processors, last_line(), "the processors' section is missing");
        for (const auto& [number, cpu] : cpus_)
            if (cpu.switch_line > 0)
                return refuse(report_fault::slices, cpu.switch_line, "a switch followed by nothing");
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const process_slices& p = processes_[i];
            const row& r = table_[i];
            if (p.last_run_end < 0)
                return refuse(report_fault::slices, r.line, "a process that never ran");
            if (p.run != r.bt)
                return refuse(report_fault::slices, p.last_line, "runs that do not add up to BT");
            if (p.io != r.io)
                return refuse(report_fault::slices, p.last_line, "I/O bursts that do not add up to IO");
            if (p.last_run_end != r.et)
                return refuse(report_fault::slices, p.last_line, "the last run does not end at ET");
        }
        return true;
    }

    bool one_slice(const line& l)
    {
        const std::optional<slice_fields> f = read_slice(l.text);
        if (!f || (f->kind != slice_kind::io && f->cpu < 0))
            return refuse(report_fault::slices, l.number, "not a slice: ID START END CPU KIND");
        if (f->cpu >= most_processors)
            return refuse(report_fault::slices, l.number, "a processor past the most a report may have");
        if (f->id < 0 || f->id >= static_cast<std::int64_t>(table_.size()))
            return refuse(report_fault::slices, l.number, "a slice of no process in the table");
        const auto i = static_cast<std::size_t>(f->id);
        const row& r = table_[i];
        process_slices& p = processes_[i];
        const report_slice s{f->start, f->end, static_cast<std::int32_t>(f->id), static_cast<std::int32_t>(f->cpu),
                             f->kind};
        const std::int64_t length = s.end - s.start;
        if (length < 0)
            return refuse(report_fault::slices, l.number, "a slice that ends before it starts");
        if (length == 0 && (s.kind != slice_kind::run || r.bt > 0 || p.count > 0))
            return refuse(report_fault::slices, l.number, "a slice of length 0 but a burst of 0's run");
        if (s.kind == slice_kind::switching && r.bt == 0)
            return refuse(report_fault::slices, l.number, "a switch to a burst of 0");
        if (!result_.slices.empty() && order_of(s) < order_of(result_.slices.back()))
            return refuse(report_fault::slices, l.number, "a slice out of the report's order");
        if (s.start < r.at)
            return refuse(report_fault::slices, l.number, "a slice before its process arrives");
        if (s.end > r.et)
            return refuse(report_fault::slices, l.number, "a slice after its process completes");
        if (s.kind == slice_kind::run && p.run + length > r.bt)
            return refuse(report_fault::slices, l.number, "runs longer than BT");
        if (s.kind == slice_kind::io && p.io + length > r.io)
            return refuse(report_fault::slices, l.number, "I/O longer than IO");
        holder* const cpu = s.kind == slice_kind::io ? nullptr : &cpus_[s.cpu];
        if (cpu && cpu->overlaps(s))
            return refuse(report_fault::overlap, l.number, "a slice overlapping another on its processor");
        if (cpu && cpu->switch_line > 0 &&
            (s.start != cpu->switch_end || (s.kind == slice_kind::run) != (s.id == cpu->switched_to)))
            return refuse(report_fault::slices, l.number, "neither a switch's run nor a switch to another at its end");
        if (p.held.overlaps(s))
            return refuse(report_fault::overlap, l.number, "a slice overlapping another of its process");
        if (!f->canonical)
            return refuse(report_fault::not_canonical, l.number, "a number not as the schedulers write it");
        record(s, l.number);
        return true;
    }

    void record(const report_slice& s, std::int64_t line_number)
    {
        process_slices& p = processes_[static_cast<std::size_t>(s.id)];
        p.held.add(s);
        ++p.count;
        p.last_line = line_number;
        const std::int64_t length = s.end - s.start;
        if (s.kind == slice_kind::io) {
            p.io += length;
        } else {
            holder& cpu = cpus_[s.cpu];
            cpu.add(s);
            cpu.switch_line = s.kind == slice_kind::switching ? line_number : 0;
            cpu.switched_to = s.id;
            cpu.switch_end = s.end;
            if (cpu.first_line == 0)
                cpu.first_line = line_number;
            processor_times& t = cpu_times_[s.cpu];
            (s.kind == slice_kind::run ? t.busy : t.switching) += length;
        }
        if (s.kind == slice_kind::run) {
            p.run += length;
            p.last_run_end = s.end;
            const auto arrival = static_cast<std::int32_t>(table_[static_cast<std::size_t>(s.id)].at);
            result_.runs.push_back({s.start, s.end, s.id, arrival});
        }
        result_.slices.push_back(s);
    }

    // The processors' section: a line a processor, each as its slices say.
    bool processors()
    {
        if (!take())
            return false;
        if (at_end())
            return refuse(report_fault::processors, last_line(), "the processors' header is missing");
        if (too_long(current()))
            return false;
        if (!same_words(current().text, processors_header))
            return refuse(report_fault::processors, current().number, "not the processors' header");
        if (!take())
            return false;
        std::int64_t makespan = 0;
        for (const row& r : table_)
            makespan = std::max(makespan, r.et);
        for (; !at_end(); ++at_) {
            const line& l = current();
            if (too_long(l))
                return false;
            const std::optional<numbers> n = read_numbers(l.text, 4);
            const auto cpu = static_cast<std::int64_t>(result_.processors.size());
            if (!n || n->values[0] != cpu)
                return refuse(report_fault::processors, l.number, "not the next processor's line");
            const processor_times& t = cpu_times_[cpu];
            const processor_times want{t.busy, t.switching, makespan - t.busy - t.switching};
            if (n->values[1] != want.busy || n->values[2] != want.switching || n->values[3] != want.idle)
                return refuse(report_fault::processors, l.number, "a processor's times not as its slices say");
            if (!n->canonical)
                return refuse(report_fault::not_canonical, l.number, "a number not as the schedulers write it");
            if (!l.ended)
                return refuse(report_fault::no_newline, l.number, "no newline at the end");
            result_.processors.push_back(want);
        }
        if (result_.processors.empty())
            return refuse(report_fault::processors, last_line(), "no processor");
        // The lowest-numbered processor without its line is named at the
        // first slice on it.
        const auto missing = cpus_.lower_bound(static_cast<std::int64_t>(result_.processors.size()));
        if (missing != cpus_.end())
            return refuse(report_fault::processors, missing->second.first_line,
                          "a slice on a processor without its line");
        return true;
    }

    void figures()
    {
        report_figures& f = result_.figures;
        f.processes = static_cast<std::int64_t>(table_.size());
        for (const row& r : table_) {
            f.makespan = std::max(f.makespan, r.et);
            f.busy += r.bt;
            if (!f.longest_wait || r.wt > *f.longest_wait) {
                f.longest_wait = static_cast<std::int32_t>(r.wt);
                f.longest_waiter = static_cast<std::int32_t>(r.id);
            }
        }
        f.idle = f.makespan - f.busy;
        if (result_.extended) {
            f.processors = static_cast<std::int64_t>(result_.processors.size());
            f.idle = 0;
            for (const processor_times& t : result_.processors) {
                f.switching += t.switching;
                f.idle += t.idle;
            }
        }
        if (f.makespan > 0) {
            f.utilisation = 100.0 * static_cast<double>(f.busy) / static_cast<double>(f.makespan * f.processors);
            f.throughput = static_cast<double>(f.processes) / static_cast<double>(f.makespan);
        }
    }

    std::vector<line> lines_;
    report_rules rules_;
    std::size_t at_ = 0;
    bool priority_ = false;
    bool jobs_ = false;
    bool sliced_ = false;
    // An extended report's slices so far, a process and a processor.
    std::vector<process_slices> processes_;
    std::map<std::int64_t, holder> cpus_;
    std::map<std::int64_t, processor_times> cpu_times_;
    const line* averages_ = nullptr;
    std::vector<row> table_;
    report_reading result_;
};

} // namespace

bool overlap(const report_run& a, const report_run& b)
{
    const bool a_instant = a.start == a.end;
    const bool b_instant = b.start == b.end;
    if (a_instant && b_instant)
        return false;
    if (a_instant)
        return b.start < a.start && a.start < b.end;
    if (b_instant)
        return a.start < b.start && b.start < a.end;
    return a.start < b.end && b.start < a.end;
}

report_reading read_report(std::string_view text, report_rules rules)
{
    return reader(text, rules).read();
}

} // namespace model
