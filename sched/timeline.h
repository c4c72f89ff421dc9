// The schedules that a process's completion time alone does not describe,
// worked out in passes: a policy decides the schedule and hands each piece
// to a sink as it decides it, and the same policy runs once for the
// completion times, once more for the sums when only their order of
// completion gives them, and once more for the slices, which are written
// as they are decided and never held: the memory follows the processes,
// not the slices. A policy that logs its first pass in memory it holds
// anyway replays the log for the others instead of running again.
//
// A policy is a class built on the batch with a member
//   template <class Sink> void run(Sink& sink) const
// that calls, in time order,
//   sink.run(id, start, end)   process `id` holds the processor from
//                              `start` to `end`; end > start, but for a
//                              burst of 0, whose one run has end == start;
//   sink.complete(id, et)      process `id` completes at `et`,
// keeping its clock in 64 bits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "io/output.h"
#include "report_format/report_format.h"
#include "sched/lines.h"
#include "sched/proc_table.h"
#include "sched/report_writer.h"
#include "sched/sums.h"

namespace sched {

// Keeps the completion times, by id; rejects one past 2147483647, the
// first one to come. Buffered scatter: the completions come in time order,
// to ids all over the array, and each write would wait for its line of
// memory; they are gathered in a small buffer and written out a buffer at
// a time, each line fetched a few writes ahead, so that the misses overlap.
// (Writing each at once, priority --preemptive's first pass took 1.75 s
// at ten million processes, nearly three times its second.)
class completion_recorder {
public:
    explicit completion_recorder(std::span<std::int32_t> et) : et_(et) {}
    void run(std::uint32_t, std::int64_t, std::int64_t) {}
    void complete(std::uint32_t id, std::int64_t et)
    {
        held_[held_count_++] = {completion_time(et, id), id};
        if (held_count_ == held_.size())
            write_held();
    }
    // After the last completion.
    void finish() { write_held(); }

private:
    void write_held()
    {
        for (std::size_t i = 0; i < held_count_; ++i) {
            if (i + prefetch_ahead < held_count_)
                __builtin_prefetch(&et_[held_[i + prefetch_ahead].process], 1);
            et_[held_[i].process] = held_[i].time;
        }
        held_count_ = 0;
    }

    std::span<std::int32_t> et_;
    std::array<timed_id, 2048> held_{};
    std::size_t held_count_ = 0;
};

// Adds up the turnaround and waiting times in order of completion.
class completion_sums {
public:
    explicit completion_sums(const batch& b) : b_(b) {}
    void run(std::uint32_t, std::int64_t, std::int64_t) {}
    void complete(std::uint32_t id, std::int64_t et)
    {
        const arrival& a = b_[id];
        sums.tat += static_cast<double>(et - a.at);
        sums.wt += static_cast<double>(et - a.at - a.bt);
    }

    running_sums sums;

private:
    const batch& b_;
};

// Writes the slices' lines, each run merged into the slice before it when
// it goes on with it: the same process, from the instant that slice ended.
class slice_writer {
public:
    explicit slice_writer(io::output& out) : out_(out) {}
    void run(std::uint32_t id, std::int64_t start, std::int64_t end)
    {
        if (held_ && id == id_ && start == end_ && start < end) {
            end_ = end;
            return;
        }
        write_held();
        held_ = true;
        id_ = id;
        start_ = start;
        end_ = end;
    }
    void complete(std::uint32_t, std::int64_t) {}
    // After the last run.
    void finish() { write_held(); }

private:
    void write_held()
    {
        if (held_)
            write_line<report_format::slice_fields>(
                out_, {id_, static_cast<std::uint32_t>(start_), static_cast<std::uint32_t>(end_)});
        held_ = false;
    }

    io::output& out_;
    bool held_ = false;
    std::uint32_t id_ = 0;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
};

// A policy whose first pass can log what the others need, and that then
// gives them from the log and the completion times: `record(sink)` in
// place of the first `run(sink)`, and `replay(et, sink)` for the others.
template <class Policy>
concept replaying = requires(Policy& p, completion_recorder& r, std::span<const std::int32_t> et)
{
    p.record(r);
    p.replay(et, r);
};

// The report of `policy`'s schedule of `b`: the table and the averages,
// and then, `with_slices`, the slices section.
template <class Policy>
void report_in_passes(io::output& out, const batch& b, Policy& policy, bool with_slices)
{
    large_vector<std::int32_t> et(b.size());
    const auto again = [&](auto& sink) {
        if constexpr (replaying<Policy>)
            policy.replay(et, sink);
        else
            policy.run(sink);
    };
    // The recorder's buffer is no small thing for the stack.
    const auto recorder = std::make_unique<completion_recorder>(et);
    if constexpr (replaying<Policy>)
        policy.record(*recorder);
    else
        policy.run(*recorder);
    recorder->finish();
    std::optional<running_sums> sums = exact_sums(b, et);
    if (!sums) {
        completion_sums adder(b);
        again(adder);
        sums = adder.sums;
    }
    write_report(out, b, et, *sums);
    if (!with_slices)
        return;
    if constexpr (!replaying<Policy>)
        et = large_vector<std::int32_t>(); // the slices need none of it
    out.write(report_format::slices_title);
    out.write(report_format::slices_header);
    slice_writer writer(out);
    again(writer);
    writer.finish();
}

} // namespace sched
