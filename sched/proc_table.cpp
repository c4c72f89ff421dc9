#include "sched/proc_table.h"
#include "io/runner.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "report_format/report_format.h"
#include "sched/lines.h"
#include "sort/radix.h"

namespace {

using io::read_result;
using sched::arrival;
using sched::batch;
using sched::large_vector;
using sched::timed_id;

// Throws `message::failure` for the number just scanned, `what` of
// process `id` (none when negative), or at a terminal asks for it again.
[[gnu::noinline]] void reject(io::input& in, read_result result, const char* what, std::int32_t id)
{
    io::reject_or_ask_again(in, result, id < 0 ? what : "process " + std::to_string(id) + ": " + what);
}

// A number that must be at least 0: the count, or a time of process `id`.
std::int32_t read_non_negative(io::input& in, const char* what, std::int32_t id = -1)
{
    for (;;) {
        std::int32_t value = 0;
        const read_result result = in.read_int(value);
        if (result == read_result::ok && value >= 0) [[likely]]
            return value;
        reject(in, result, what, id);
    }
}

// LSD radix sort of the pairs (time, id), a digit of `radix` a pass. Each
// pass is stable, and so is the whole sort. The first pass reads the batch
// itself, and a pass over a digit that every time shares is skipped, so
// times below 2^13 cost one pass and times below 2^26 two.
//
// With `places`, the sort also tells where each process lands, by id, as
// its last pass puts it there.
template <class Time>
large_vector<timed_id> radix_sort(const batch& b, Time time_of, large_vector<std::uint32_t>* places = nullptr)
{
    using radix::digit;
    using radix::passes;
    const std::size_t size = b.size();

    std::vector<radix::counts> counts(passes);
    b.for_each([&](std::size_t id, const arrival& a) {
        for (int pass = 0; pass < passes; ++pass)
            ++counts[static_cast<std::size_t>(pass)][digit(time_of(id, a), pass)];
    });

    const auto needed = [&](int pass) {
        return size > 0 && counts[static_cast<std::size_t>(pass)][digit(time_of(0, b[0]), pass)] != size;
    };
    int last = -1;
    for (int pass = 0; pass < passes; ++pass)
        last = needed(pass) ? pass : last;
    const auto place = [places](std::uint32_t id, std::uint32_t at) {
        if (places != nullptr)
            (*places)[id] = at;
    };

    large_vector<timed_id> items;
    large_vector<timed_id> spare;
    for (int pass = 0; pass <= last; ++pass) {
        if (!needed(pass))
            continue;
        auto& count = counts[static_cast<std::size_t>(pass)];
        radix::to_starts(count);
        spare.resize(size);
        if (places != nullptr && pass == last)
            places->resize(size); // after the items, which may take a freed block the size of theirs
        if (items.empty()) {
            b.for_each([&](std::size_t id, const arrival& a) {
                const std::int32_t time = time_of(id, a);
                const std::uint32_t at = count[digit(time, pass)]++;
                spare[at] = {time, static_cast<std::uint32_t>(id)};
                if (pass == last)
                    place(static_cast<std::uint32_t>(id), at);
            });
        } else {
            for (const timed_id& item : items) {
                const std::uint32_t at = count[digit(item.time, pass)]++;
                spare[at] = item;
                if (pass == last)
                    place(item.id, at);
            }
        }
        items.swap(spare);
    }
    if (last < 0) { // all times equal: input order
        items.resize(size);
        if (places != nullptr)
            places->resize(size);
        b.for_each([&](std::size_t id, const arrival& a) {
            items[id] = {time_of(id, a), static_cast<std::uint32_t>(id)};
            place(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id));
        });
    }
    return items;
}

// Every field of a valid row is at least 0: times are, and a process
// neither completes before it arrives nor waits less than nothing.
template <bool with_priority>
void write_rows(io::output& out, const batch& b, std::span<const std::int32_t> et)
{
    b.for_each([&](std::size_t id, const arrival& a) {
        const auto at = static_cast<std::uint32_t>(a.at);
        const auto bt = static_cast<std::uint32_t>(a.bt);
        const auto done = static_cast<std::uint32_t>(et[id]);
        if constexpr (with_priority) {
            const auto pr = static_cast<std::uint32_t>(b.priority(id));
            sched::write_line<report_format::priority_fields>(
                out, {static_cast<std::uint32_t>(id), at, bt, pr, done, done - at, done - at - bt});
        } else {
            sched::write_line<report_format::fields>(
                out, {static_cast<std::uint32_t>(id), at, bt, done, done - at, done - at - bt});
        }
    });
}

} // namespace

int proc_cmp_id(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->id - static_cast<const proc*>(b)->id;
}

namespace sched {

batch read_batch(io::input& in, io::output& out, bool with_priorities)
{
    out.prompt(report_format::count_prompt);
    const std::int32_t count = read_non_negative(in, "number of processes");
    out.prompt(with_priorities ? report_format::triples_prompt : report_format::pairs_prompt);
    batch b(with_priorities);
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t at = read_non_negative(in, "arrival time", id);
        const std::int32_t bt = read_non_negative(in, "burst time", id);
        if (with_priorities)
            b.push_priority(read_non_negative(in, "priority", id));
        b.push_back({at, bt});
    }
    io::note_unread(in, out, "number of processes", count);
    return b;
}

void write_report(io::output& out, const batch& b, std::span<const std::int32_t> et, const running_sums& sums)
{
    out.write(b.has_priorities() ? report_format::priority_header : report_format::header);
    if (b.has_priorities())
        write_rows<true>(out, b, et);
    else
        write_rows<false>(out, b, et);
    // With no processes both averages are 0/0, printed as "%lg" prints a NaN.
    const auto count = static_cast<double>(b.size());
    out.write(report_format::averages_line(sums.tat / count, sums.wt / count,
                                           b.has_priorities() ? report_format::priority_averages_prefix
                                                              : report_format::averages_prefix));
}

void batch::add_chunk()
{
    if (chunks_.empty()) {
        chunks_.push_back({new arrival[chunk_size], [](arrival* c) noexcept { delete[] c; }});
        return;
    }
    constexpr std::size_t bytes = chunk_size * sizeof(arrival);
    chunks_.push_back({static_cast<arrival*>(memory::allocate_large(bytes)),
                       [](arrival* c) noexcept { memory::free_large(c, bytes); }});
}

large_vector<timed_id> by_arrival(const batch& b)
{
    return radix_sort(b, [](std::size_t, const arrival& a) { return a.at; });
}

large_vector<timed_id> by_burst(const batch& b, large_vector<std::uint32_t>* places)
{
    return radix_sort(
        b, [](std::size_t, const arrival& a) { return a.bt; }, places);
}

large_vector<timed_id> by_priority(const batch& b, large_vector<std::uint32_t>* places)
{
    return radix_sort(
        b, [&b](std::size_t id, const arrival&) { return b.priority(id); }, places);
}

void reject_late_completion(std::size_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

std::optional<running_sums> exact_sums(const batch& b, std::span<const std::int32_t> et)
{
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    b.for_each([&](std::size_t id, const arrival& a) {
        tat += et[id] - a.at;
        wt += et[id] - a.at - a.bt;
    });
    if (report_format::integer_totals_are_exact(tat))
        return running_sums{static_cast<double>(tat), static_cast<double>(wt)};
    return std::nullopt;
}

running_sums sums_in_completion_order(const batch& b, const completions& c)
{
    if (const std::optional<running_sums> exact = exact_sums(b, c.et))
        return *exact;
    running_sums sums;
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        const std::uint32_t id = c.order[i];
        const arrival& a = b[id];
        sums.tat += static_cast<double>(c.et[id] - a.at);
        sums.wt += static_cast<double>(c.et[id] - a.at - a.bt);
    }
    return sums;
}

void run_batch(io::input& in, io::output& out, scheduler policy)
{
    const batch b = read_batch(in, out, false);
    const completions c = policy(b);
    write_report(out, b, c.et, sums_in_completion_order(b, c));
}

int run_program(const char* name, scheduler policy)
{
    const auto dialogue = [policy](io::input& in, io::output& out) { run_batch(in, out, policy); };
    return io::run_on_standard_streams(name, dialogue);
}

int run_program(const char* name, scheduler policy, std::string_view in, std::string& out, std::string& err)
{
    const auto dialogue = [policy](io::input& input, io::output& output) { run_batch(input, output, policy); };
    return io::run_in_memory(name, dialogue, in, out, err);
}

int run_program(const char* name, const dialogue& d, std::string_view in, std::string& out, std::string& err)
{
    return io::run_in_memory(name, d, in, out, err);
}

} // namespace sched
