/*
 * Turns the completions and slices of a simulation into report text: the table with its averages,
 * the list of slices and, in the extended form, a table of processors. Completions are held in a
 * batch and then filed by process id, so rows come out in id order whatever the order of
 * finishing. The totals behind the averages are taken from the same recorder. Plain slices are
 * kept in memory or spooled until written, while extended ones are gathered by the instant they
 * end at. What is held must be taken before the table is written, and each finish must follow the
 * last slice.
 */
#include "schedsim/report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "decimal/decimal.h"
#include "engine/simulation.h"
#include "report_format/report_format.h"
#include "report_format/simulation_format.h"

namespace schedsim {

// Without jobs the I/O waits stay empty, and take_held goes by that instead of a flag.
recorder::recorder(const engine::workload& w, bool jobs) : et(w.size()), io_waited(jobs ? w.size() : 0) {}

void recorder::take_held()
{
    constexpr std::size_t ahead = engine::fetch_ahead;
    // Completions come in any order of id, so each write may land far from the last. The entry
    // needed `ahead` places on is fetched early; the last `ahead` completions have nothing further
    // to fetch.
    for (std::size_t i = 0; i < held_count_; ++i) {
        if (i + ahead < held_count_)
            __builtin_prefetch(&et[held_[i + ahead].id], 1);
        const engine::completion& c = held_[i];
        et[c.id] = static_cast<std::int32_t>(c.et);
        if (!io_waited.empty())
            io_waited[c.id] = static_cast<std::int32_t>(c.io_waited);
        makespan = std::max(makespan, c.et);
    }
    held_count_ = 0;
}

// Moves the slices kept so far to a spool and then adds `s`, so their order is unchanged. Without
// a working spool they are all dropped, and overflowed_ makes write_slices return false.
void keeping_recorder::spill(const engine::slice& s)
{
    spilled_.emplace();
    if (spilled_->spooling()) {
        tell(*spilled_);
        spilled_->sliced(s);
    } else {
        spilled_.reset();
        overflowed_ = true;
    }
    kept_ = {};
}

// On false this has written nothing to `out`: the spool's finish and the overflow are tested
// before a plain_slices is made, whose constructor already writes the title.
bool keeping_recorder::write_slices(io::output& out)
{
    if (spilled_) {
        if (!spilled_->finish())
            return false;
        plain_slices slices(out);
        spilled_->tell(slices);
        slices.finish();
        return true;
    }
    if (overflowed_)
        return false;
    plain_slices slices(out);
    tell(slices);
    slices.finish();
    return true;
}

namespace {

// A process's waiting time: the time it was neither running, nor in I/O,
// nor queued for the device.
std::int64_t waited(const engine::workload& w, std::size_t id, std::int64_t et, std::int64_t io_waited, bool jobs)
{
    // For a job with arrival 2, CPU 5, I/O 3, 1 queued for the device and ET 15: 15 - 2 - 5 - (3 +
    // 1) = 4.
    return et - w.arrival(id) - w.total_cpu(id) - (jobs ? w.total_io(id) + io_waited : 0);
}

} // namespace

sums::sums(const engine::workload& w, const recorder& r, bool jobs) : w_(w), jobs_(jobs)
{
    std::int64_t wt_total = 0;
    std::int64_t iow_total = 0;
    for (std::size_t id = 0; id < w.size(); ++id) {
        const std::int64_t iow = jobs ? r.io_waited[id] : 0;
        tat_total_ += r.et[id] - w.arrival(id);
        wt_total += waited(w, id, r.et[id], iow, jobs);
        iow_total += iow;
    }
    tat = static_cast<double>(tat_total_);
    wt = static_cast<double>(wt_total);
    iow = static_cast<double>(iow_total);
}

bool sums::inexact() const
{
    // Testing the turnaround total is enough: it is the waiting, CPU, I/O and device queue times
    // added up, so with none of them negative the other two totals cannot exceed it.
    return !report_format::integer_totals_are_exact(tat_total_);
}

// Begins a second summing in doubles: completed must then be called once for each process, and the
// order of those calls decides the rounding. tat_total_ stays, so inexact keeps its answer.
void sums::restart()
{
    tat = 0;
    wt = 0;
    iow = 0;
}

void sums::completed(const engine::completion& c)
{
    tat += static_cast<double>(c.et - w_.arrival(c.id));
    wt += static_cast<double>(waited(w_, c.id, c.et, c.io_waited, jobs_));
    iow += static_cast<double>(c.io_waited);
}

namespace {

void write_job_rows(io::output& out, const engine::workload& w, const recorder& r)
{
    for (std::size_t id = 0; id < w.size(); ++id) {
        const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
        const std::int64_t et = r.et[id];
        const std::int64_t iow = r.io_waited[id];
        write_line<simulation_format::job_fields>(out,
                                                  {static_cast<std::uint32_t>(id), u(w.arrival(id)), u(w.total_cpu(id)),
                                                   u(w.total_io(id)), u(w.priority(id)), u(et), u(et - w.arrival(id)),
                                                   u(waited(w, id, et, iow, true)), u(iow)});
    }
}

} // namespace

void write_table(io::output& out, const engine::workload& w, const recorder& r, const sums& s, bool priorities,
                 bool jobs)
{
    // A double, so that an empty workload gives 0.0 / 0.0, a nan to print, and not an integer
    // division by zero.
    const auto count = static_cast<double>(w.size());
    if (jobs) {
        out.write(simulation_format::job_header);
        write_job_rows(out, w, r);
        std::array<char, 160> text{};
        const int size =
            std::snprintf(text.data(), text.size(), "%lg\t%lg\t%lg\n", s.tat / count, s.wt / count, s.iow / count);
        out.write(simulation_format::job_averages_prefix);
        out.write(std::string_view(text.data(), static_cast<std::size_t>(size)));
        return;
    }
    out.write(priorities ? report_format::priority_header : report_format::header);
    for (std::size_t id = 0; id < w.size(); ++id) {
        const auto at = static_cast<std::uint32_t>(w.arrival(id));
        // The row takes burst 0 as all of the CPU time, while the averages use total_cpu: the two
        // agree for processes of a single burst.
        const auto bt = static_cast<std::uint32_t>(w.burst(id, 0));
        const auto et = static_cast<std::uint32_t>(r.et[id]);
        const auto i = static_cast<std::uint32_t>(id);
        if (priorities)
            write_line<report_format::priority_fields>(
                out, {i, at, bt, static_cast<std::uint32_t>(w.priority(id)), et, et - at, et - at - bt});
        else
            write_line<report_format::fields>(out, {i, at, bt, et, et - at, et - at - bt});
    }
    out.write(report_format::averages_line(s.tat / count, s.wt / count,
                                           priorities ? report_format::priority_averages_prefix
                                                      : report_format::averages_prefix));
}

plain_slices::plain_slices(io::output& out) : out_(out)
{
    out_.write(report_format::slices_title);
    out_.write(report_format::slices_header);
}

void plain_slices::finish()
{
    write_held();
}

extended_slices::extended_slices(io::output& out, std::uint32_t cpus) : out_(out), busy_(cpus, {0, 0})
{
    out_.write(simulation_format::slices_title);
    out_.write(simulation_format::slices_header);
}

// Slices of one end must arrive together. A different end writes out the gathered instant before
// `s` joins, so instant_ never mixes two ends. I/O occupies no processor and adds nothing to
// busy_; for the rest, s.cpu must be below the constructor's `cpus`.
void extended_slices::sliced(const engine::slice& s)
{
    if (!instant_.empty() && instant_.front().end != s.end)
        write_instant();
    instant_.push_back(s);
    if (s.kind != engine::slice_kind::io)
        busy_[s.cpu][s.kind == engine::slice_kind::run ? 0 : 1] += s.end - s.start;
}

extended_slices::time_text::time_text(std::int64_t t) : value(t)
{
    char* const end = text.data() + text.size();
    size = static_cast<std::size_t>(end - decimal::put_backwards(end, static_cast<std::uint32_t>(t)));
}

namespace {

// Puts the `used` bytes at the end of `text` so that they end at `p`, and
// returns where they start: a copy
// of the whole array, of which what lies before them is written over
// by the fields before it.
template <std::size_t size>
char* put_right_aligned(char* p, const std::array<char, size>& text, std::size_t used)
{
    // Needs `size` writable bytes before `p`, however few are used; the fixed length spares a copy
    // of varying size.
    std::memcpy(p - size, text.data(), size);
    return p - used;
}

// The kinds' names, each at the end of eight bytes.
constexpr std::array<char, 8> aligned(std::string_view name)
{
    std::array<char, 8> text{};
    // A name of three letters fills bytes 5 to 7. One longer than eight would index outside the
    // array, which stops the constants below from compiling.
    for (std::size_t i = 0; i < name.size(); ++i)
        text[text.size() - name.size() + i] = name[i];
    return text;
}
constexpr std::array<char, 8> run_text = aligned(simulation_format::run_kind);
constexpr std::array<char, 8> switch_text = aligned(simulation_format::switch_kind);
constexpr std::array<char, 8> io_text = aligned(simulation_format::io_kind);

} // namespace

// Writes the line of slice `s`, built backwards from its newline as a row
// is, and copied out as write_line copies one. Its end is the instant's,
// and its start most often the instant's before: their text is made once.
void extended_slices::write_slice(const engine::slice& s, const time_text& end_time)
{
    constexpr std::size_t most = 64;
    // The line grows down from the middle: at most 8 bytes of kind, four numbers of 10 digits,
    // four tabs and a newline, 53 in all. The upper half lets the copy below read a full 64 bytes
    // from any `p` without leaving the array.
    std::array<char, 2 * most> text; // NOLINT(cppcoreguidelines-pro-type-member-init): written before it is read
    char* const end = text.data() + most;
    char* p = end;
    *--p = '\n';
    const bool io = s.kind == engine::slice_kind::io;
    if (io)
        p = put_right_aligned(p, io_text, simulation_format::io_kind.size());
    else if (s.kind == engine::slice_kind::run)
        p = put_right_aligned(p, run_text, simulation_format::run_kind.size());
    else
        p = put_right_aligned(p, switch_text, simulation_format::switch_kind.size());
    *--p = '\t';
    if (io)
        *--p = simulation_format::no_field.front();
    else
        p = decimal::put_backwards(p, s.cpu);
    *--p = '\t';
    p = put_right_aligned(p, end_time.text, end_time.size);
    *--p = '\t';
    if (s.start == last_end_.value)
        p = put_right_aligned(p, last_end_.text, last_end_.size);
    else if (s.start == end_time.value)
        p = put_right_aligned(p, end_time.text, end_time.size);
    else
        p = decimal::put_backwards(p, static_cast<std::uint32_t>(s.start));
    *--p = '\t';
    p = decimal::put_backwards(p, s.id);
    char* room = out_.reserve<most>();
    std::memcpy(room, p, most);
    // Only the line's own length is committed; the surplus bytes copied after it do not count as
    // output.
    out_.commit(room + (end - p));
}

void extended_slices::write_instant()
{
    if (instant_.empty())
        return;
    // By start, the processors' by number before the I/O bursts by id: one
    // number, as every time is below 2^31. An instant holds a few slices:
    // an insertion sort, unless there are many.
    const auto key = [](const engine::slice& s) {
        const bool io = s.kind == engine::slice_kind::io;
        // At start 3, processor 1 has the key 3 * 2^33 + 1 and the I/O of process 0 has 3 * 2^33 +
        // 2^32, so it sorts after every processor's slice of that start.
        return static_cast<std::uint64_t>(s.start) << 33 | std::uint64_t{io} << 32 | (io ? s.id : s.cpu);
    };
    const auto before = [&](const engine::slice& a, const engine::slice& b) { return key(a) < key(b); };
    if (instant_.size() > few)
        std::sort(instant_.begin(), instant_.end(), before);
    else
        for (std::size_t i = 1; i < instant_.size(); ++i)
            for (std::size_t j = i; j > 0 && before(instant_[j], instant_[j - 1]); --j)
                std::swap(instant_[j], instant_[j - 1]);
    const time_text end_time(instant_.front().end);
    for (const engine::slice& s : instant_)
        write_slice(s, end_time);
    // Set only after the loop, as write_slice compares each start with the end of the instant
    // before.
    last_end_ = end_time;
    instant_.clear();
}

void extended_slices::finish(std::int64_t makespan)
{
    // The last instant has no later slice to push it out.
    write_instant();
    out_.write(simulation_format::processors_title);
    out_.write(simulation_format::processors_header);
    for (std::size_t n = 0; n < busy_.size(); ++n) {
        const auto u = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
        // The last column is the idle time: with a makespan of 20, 12 running and 3 switching, it
        // is 5. A makespan below the busy time would wrap around as unsigned.
        write_line<4>(
            out_,
            {u(static_cast<std::int64_t>(n)), u(busy_[n][0]), u(busy_[n][1]), u(makespan - busy_[n][0] - busy_[n][1])});
    }
}

} // namespace schedsim
