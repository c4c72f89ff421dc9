#include "sched/proc_table.h"
#include "io/runner.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "report_format/report_format.h"
#include "sort/radix.h"

namespace {

using io::scan;
using sched::arrival;
using sched::batch;
using sched::large_vector;
using sched::timed_id;

// Throws `message::failure` for the number just scanned, `what` of
// process `id` (none when negative).
[[noreturn, gnu::noinline]] void reject(io::input& in, scan result, const char* what, std::int32_t id)
{
    io::reject_number(in, result, id < 0 ? what : "process " + std::to_string(id) + ": " + what);
}

// A number that must be at least 0: the count, or a time of process `id`.
std::int32_t read_non_negative(io::input& in, const char* what, std::int32_t id = -1)
{
    std::int32_t value = 0;
    const scan result = in.read_int(value);
    if (result == scan::ok && value >= 0) [[likely]]
        return value;
    reject(in, result, what, id);
}

batch read_batch(io::input& in, io::output& out)
{
    out.write(report_format::count_prompt);
    const std::int32_t count = read_non_negative(in, "number of processes");
    out.write(report_format::pairs_prompt);
    batch b;
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t at = read_non_negative(in, "arrival time", id);
        const std::int32_t bt = read_non_negative(in, "burst time", id);
        b.push_back({at, bt});
    }
    return b;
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
    b.for_each([&](std::size_t, const arrival& a) {
        for (int pass = 0; pass < passes; ++pass)
            ++counts[static_cast<std::size_t>(pass)][digit(time_of(a), pass)];
    });

    const auto needed = [&](int pass) {
        return size > 0 && counts[static_cast<std::size_t>(pass)][digit(time_of(b[0]), pass)] != size;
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
                const std::int32_t time = time_of(a);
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
            items[id] = {time_of(a), static_cast<std::uint32_t>(id)};
            place(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id));
        });
    }
    return items;
}

// Decimal formatting of times that are not negative, two digits at a time
// from a table of the hundred pairs "00" to "99".
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value` so that it ends at `end`, and returns where it starts.
char* put_backwards(char* end, std::uint32_t value)
{
    while (value >= 100) {
        const std::size_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * pair], 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, &digit_pairs[2 * std::size_t{value}], 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// Copies `size` bytes, from 12 to 66, as the first and the last block of
// a fixed size that covers them (a middle one too past 64): the compiler
// turns each into a vector move, where a copy of any size is a call.
template <std::size_t block>
void copy_ends(char* to, const char* from, std::size_t size)
{
    std::memcpy(to, from, block);
    std::memcpy(to + size - block, from + size - block, block);
}

void copy_row(char* to, const char* from, std::size_t size)
{
    if (size <= 16) {
        copy_ends<8>(to, from, size);
    } else if (size <= 32) {
        copy_ends<16>(to, from, size);
    } else {
        copy_ends<32>(to, from, size);
        if (size > 64)
            std::memcpy(to + 32, from + 32, 32);
    }
}

// Backward formatting: a row is built from its end, each field two digits
// at a time from the table of pairs, which needs no count of digits, and
// then copied out whole. Every field of a valid row is at least 0: times
// are, and a process neither completes before it arrives nor waits less
// than nothing.
void write_rows(io::output& out, const batch& b, std::span<const std::int32_t> completion)
{
    constexpr std::size_t row_chars = report_format::fields * 11; // ten digits and a tab each
    std::array<char, row_chars> row{};
    char* const row_end = row.data() + row.size();
    b.for_each([&](std::size_t id, const arrival& a) {
        const std::int32_t et = completion[id];
        const std::array<std::int32_t, report_format::fields> fields{
            static_cast<std::int32_t>(id), a.at, a.bt, et, et - a.at, et - a.at - a.bt};
        char* p = row_end;
        *--p = '\n';
        for (std::size_t i = fields.size(); i-- > 0;) {
            p = put_backwards(p, static_cast<std::uint32_t>(fields[i]));
            if (i > 0)
                *--p = report_format::field_separator;
        }
        const auto size = static_cast<std::size_t>(row_end - p);
        char* room = out.reserve<row_chars>();
        copy_row(room, p, size);
        out.commit(room + size);
    });
}

void write_report(io::output& out, const batch& b, const sched::completions& c, const sched::running_sums& sums)
{
    out.write(report_format::header);
    write_rows(out, b, c.et);
    // With no processes both averages are 0/0, printed as "%lg" prints a NaN.
    const auto count = static_cast<double>(b.size());
    out.write(report_format::averages_line(sums.tat / count, sums.wt / count));
}

} // namespace

int proc_cmp_id(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->id - static_cast<const proc*>(b)->id;
}

namespace sched {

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
    return radix_sort(b, [](const arrival& a) { return a.at; });
}

large_vector<timed_id> by_burst(const batch& b, large_vector<std::uint32_t>* places)
{
    return radix_sort(
        b, [](const arrival& a) { return a.bt; }, places);
}

void reject_late_completion(std::size_t id)
{
    message::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

running_sums sums_in_completion_order(const batch& b, const completions& c)
{
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    b.for_each([&](std::size_t id, const arrival& a) {
        tat += c.et[id] - a.at;
        wt += c.et[id] - a.at - a.bt;
    });
    if (report_format::integer_totals_are_exact(tat))
        return {static_cast<double>(tat), static_cast<double>(wt)};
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
    const batch b = read_batch(in, out);
    const completions c = policy(b);
    write_report(out, b, c, sums_in_completion_order(b, c));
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

} // namespace sched
