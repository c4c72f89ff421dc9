// The sinks that write schedsim's report, a pass each: the recorder of the
// completions for the table and its averages, and the writers of the
// slices, in the schedulers' section or in the extended one with the
// processors' figures.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "decimal/decimal.h"
#include "engine/events.h"
#include "engine/workload.h"
#include "io/output.h"
#include "report_format/report_format.h"
#include "report_format/row_text.h"
#include "schedsim/slice_spool.h"

namespace schedsim {

// Writes the line of `fields`, none negative. The line is built backwards
// to end in the middle of a buffer twice its most, so that it is copied out
// as a block of that most, a size the compiler copies in a few vector
// moves, of which only the line's bytes are kept.
template <std::size_t count>
void write_line(io::output& out, const std::array<std::uint32_t, count>& fields)
{
    constexpr std::size_t most = report_format::line_chars(count);
    std::array<char, 2 * most> text; // NOLINT(cppcoreguidelines-pro-type-member-init): written before it is read
    char* const end = text.data() + most;
    const char* const start = report_format::put_line_backwards(end, fields);
    char* room = out.reserve<most>();
    std::memcpy(room, start, most);
    out.commit(room + (end - start));
}

// Keeps each completion time by id, and for a job list each time spent
// queued for the device; the latest completion. Buffered scatter: the
// completions come to ids all over the table, and each write would wait
// for its line of memory; they are held a buffer at a time and written in
// order, each line fetched a few completions ahead, so that the misses
// overlap.
class recorder : public engine::null_sink {
public:
    recorder(const engine::workload& w, bool jobs);
    [[gnu::always_inline]] void completed(const engine::completion& c)
    {
        held_[held_count_++] = c;
        if (held_count_ == held_.size())
            take_held();
    }
    // After the last completion.
    void finish() { take_held(); }

    std::vector<std::int32_t> et; // by id
    std::vector<std::int32_t> io_waited; // by id, for a job list
    std::int64_t makespan = 0;

private:
    void take_held();

    std::vector<engine::completion> held_ = std::vector<engine::completion>(1024);
    std::size_t held_count_ = 0;
};

// The schedulers' slices section: a run that goes on with the slice before
// it (the same process, from the instant it ended) is merged into it. The
// merge and the line's writing are inlined into the run's loop. (rr -q 10
// at 1e5 processes took 239 million instructions instead of 245 with the
// merge called, and 231 instead of 239 with the line's writing inlined
// too; srtf 141 instead of 144.)
class plain_slices : public engine::null_sink {
public:
    explicit plain_slices(io::output& out);
    [[gnu::always_inline]] void sliced(const engine::slice& s)
    {
        if (held_ && s.id == slice_.id && s.start == slice_.end && s.start < s.end) {
            slice_.end = s.end;
            return;
        }
        write_held();
        held_ = true;
        slice_ = s;
    }
    void finish();

private:
    [[gnu::always_inline]] void write_held();
    io::output& out_;
    bool held_ = false;
    engine::slice slice_{};
    // The end of the slice last written, and its digits, the last
    // `last_size_` of `last_digits_`.
    std::int64_t last_end_ = -1;
    std::array<char, 16> last_digits_{};
    std::size_t last_size_ = 0;
};

// The line is built backwards, as write_line builds one. The twist: a
// slice most often starts where the one before it ended, and the digits of
// that end are kept and copied, not worked out again; and when its length
// added to their last two digits makes no carry, as it mostly does for a
// slice of a quantum, its own end is the same digits with those two
// changed: a decimal counter. (rr -q 10 at 1e5 processes took 161 million
// instructions instead of 166 with the start's digits kept, on a batch of
// its own; on one with the bench's load, 245 million instead of 257 with
// the end's counted on.)
inline void plain_slices::write_held()
{
    if (!held_)
        return;
    held_ = false;
    constexpr std::size_t most = report_format::line_chars(report_format::slice_fields);
    constexpr std::size_t kept = std::tuple_size_v<decltype(last_digits_)>;
    std::array<char, 2 * most> text; // NOLINT(cppcoreguidelines-pro-type-member-init): written before it is read
    char* const end = text.data() + most;
    char* p = end;
    *--p = '\n';
    const auto low = [&] { return static_cast<std::uint64_t>(last_end_) % 100; };
    const auto length = static_cast<std::uint64_t>(slice_.end - slice_.start);
    if (slice_.start == last_end_ && last_end_ >= 10 && low() + length < 100) {
        const std::size_t pair = low() + length;
        std::memcpy(p - kept, last_digits_.data(), kept);
        std::memcpy(p - 2, &decimal::digit_pairs[2 * pair], 2);
        p -= last_size_;
        *--p = report_format::field_separator;
        std::memcpy(p - kept, last_digits_.data(), kept);
        p -= last_size_;
        std::memcpy(last_digits_.data() + kept - 2, &decimal::digit_pairs[2 * pair], 2);
    } else {
        p = decimal::put_backwards(p, static_cast<std::uint32_t>(slice_.end));
        const auto end_size = static_cast<std::size_t>(end - 1 - p);
        *--p = report_format::field_separator;
        if (slice_.start == last_end_) {
            std::memcpy(p - kept, last_digits_.data(), kept);
            p -= last_size_;
        } else {
            p = decimal::put_backwards(p, static_cast<std::uint32_t>(slice_.start));
        }
        std::memcpy(last_digits_.data(), end - 1 - kept, kept);
        last_size_ = end_size;
    }
    last_end_ = slice_.end;
    *--p = report_format::field_separator;
    p = decimal::put_backwards(p, slice_.id);
    char* room = out_.reserve<most>();
    std::memcpy(room, p, most);
    out_.commit(room + (end - p));
}

// The recorder that keeps the slices too, merged as the slices section
// merges them, while they fit in `most`: one run gives the table and the
// slices, where the slices took a run of their own. Past `most`, or past
// a few slices a completion, it writes those it kept and the rest as they
// come to a spool; without one, it keeps none, and a run of the slices'
// own writes them. (At a million processes, srtf took 0.20 s instead of
// 0.25 and 42 bytes a process instead of 34, priority -p 0.26 s instead of
// 0.31 and 48 bytes instead of 38.) Round robin's slices take a run of
// their own at once (simulator.cpp).
class keeping_recorder : public recorder {
public:
    // The room for `most` is reserved, not touched: the memory taken
    // follows the slices kept, with no copy as they grow.
    keeping_recorder(const engine::workload& w, std::size_t most) : recorder(w, false), most_(most)
    {
        kept_.reserve(most);
    }
    void sliced(const engine::slice& s)
    {
        if (spilled_) {
            spilled_->sliced(s);
            return;
        }
        if (overflowed_)
            return;
        if (!kept_.empty() && s.id == kept_.back().id && s.start == kept_.back().end && s.start < s.end) {
            kept_.back().end = static_cast<std::uint32_t>(s.end);
            return;
        }
        if (kept_.size() == most_ || kept_.size() > slack + most_per_completion * completions_) [[unlikely]] {
            spill(s);
            return;
        }
        kept_.push_back({s.id, static_cast<std::uint32_t>(s.start), static_cast<std::uint32_t>(s.end)});
    }
    [[gnu::always_inline]] void completed(const engine::completion& c)
    {
        ++completions_;
        recorder::completed(c);
    }
    // After the run and the table: the slices section on `out`, from the
    // slices kept or from the spool; false, with nothing written, when
    // there are neither.
    bool write_slices(io::output& out);

private:
    struct kept {
        std::uint32_t id;
        std::uint32_t start;
        std::uint32_t end;
    };
    // The slices kept, and `s`, to the spool, and those to come.
    void spill(const engine::slice& s);
    // The slices kept, to `sink` as the run told them, merged.
    template <class Sink>
    void tell(Sink& sink) const
    {
        for (const kept& k : kept_)
            sink.sliced({k.id, k.start, k.end, 0, engine::slice_kind::run});
    }
    // It gives up early on a run of many slices a process, when it keeps
    // more than these a completion so far, with some slack for the first.
    static constexpr std::size_t most_per_completion = 2;
    static constexpr std::size_t slack = 4096;
    std::size_t most_;
    std::size_t completions_ = 0;
    bool overflowed_ = false;
    std::vector<kept> kept_;
    std::optional<slice_spool> spilled_;
};

// The averages' sums: the integer totals when they are exact, and when
// they are not, as added up in order of completion, by a pass of this sink.
class sums : public engine::null_sink {
public:
    // The totals of `r`'s table.
    sums(const engine::workload& w, const recorder& r, bool jobs);
    // Whether only the order of completion gives the sums.
    bool inexact() const;
    // Before the pass that adds them up in order of completion.
    void restart();
    void completed(const engine::completion& c);

    double tat = 0;
    double wt = 0;
    double iow = 0;

private:
    const engine::workload& w_;
    bool jobs_;
    std::int64_t tat_total_ = 0;
};

// The table and the averages: the scheduler's (with priorities, or not) for
// a batch, the job list's columns for a job list.
void write_table(io::output& out, const engine::workload& w, const recorder& r, const sums& s, bool priorities,
                 bool jobs);

// The extended slices section, and after it the processors'. The slices
// come at their ends; those of an instant are sorted before they are
// written.
class extended_slices : public engine::null_sink {
public:
    extended_slices(io::output& out, std::uint32_t cpus);
    void sliced(const engine::slice& s);
    void finish(std::int64_t makespan);

private:
    // A time and its text, at the end of the array.
    struct time_text {
        time_text() = default;
        explicit time_text(std::int64_t t);
        std::int64_t value = -1;
        std::array<char, 16> text{};
        std::size_t size = 0;
    };
    static constexpr std::size_t few = 16;
    void write_instant();
    void write_slice(const engine::slice& s, const time_text& end_time);
    io::output& out_;
    std::vector<engine::slice> instant_;
    time_text last_end_; // the instant's before
    std::vector<std::array<std::int64_t, 2>> busy_; // running, switching, a processor
};

} // namespace schedsim
