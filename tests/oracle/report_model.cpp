#include "tests/oracle/report_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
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

struct row {
    std::int64_t id, at, bt, pr, et, tat, wt;
    std::int64_t line;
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
        if (!same_words(current().text, pairs_header) && !priority_)
            return refuse(report_fault::layout, current().number, "not the header line");
        if (prompted_priority && *prompted_priority != priority_)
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
        const std::optional<numbers> n = read_numbers(l.text, priority_ ? 7 : 6);
        if (!n)
            return refuse(report_fault::layout, l.number, "not a row of integers");
        const std::vector<std::int64_t>& v = n->values;
        row r{};
        r.line = l.number;
        r.id = v[0];
        r.at = v[1];
        r.bt = v[2];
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

    // The runs, and whether they fit on one processor: a run a row from
    // ET - BT to ET, checked here, or the slices, checked as they are read.
    bool schedule()
    {
        sliced_ = rules_.with_slices && !at_end() && same_words(current().text, slices_title);
        if (sliced_)
            return true;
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
        std::string want = priority_ ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t";
        if (table_.empty()) {
            want += "-nan\t-nan";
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
            for (const row& r : completed) {
                tat += static_cast<double>(r.tat);
                wt += static_cast<double>(r.wt);
            }
            const auto count = static_cast<double>(table_.size());
            result_.figures.average_turnaround = tat / count;
            result_.figures.average_waiting = wt / count;
            want += lg(tat / count) + "\t" + lg(wt / count);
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
        if (!same_words(current().text, slices_header))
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
        if (f.makespan > 0) {
            f.utilisation = 100.0 * static_cast<double>(f.busy) / static_cast<double>(f.makespan);
            f.throughput = static_cast<double>(f.processes) / static_cast<double>(f.makespan);
        }
    }

    std::vector<line> lines_;
    report_rules rules_;
    std::size_t at_ = 0;
    bool priority_ = false;
    bool sliced_ = false;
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
