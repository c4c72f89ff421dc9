#include "sched/proc_table.h"

#include "sched/report_format.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

using console::failure;
using console::scan;

// A number that must be at least 0: the count, or a time of process `id`.
std::int32_t read_non_negative(console::input& in, const char* what, std::int32_t id = -1)
{
    std::int32_t value = 0;
    const scan result = in.read_int(value);
    if (result == scan::ok && value >= 0) [[likely]]
        return value;
    console::reject_number(in, result, id < 0 ? what : "process " + std::to_string(id) + ": " + what);
}

// The records are added as their pairs are read, so the memory taken
// follows the input actually given, not the count it announced.
std::vector<proc> read_batch(console::input& in, console::output& out)
{
    out.write(report_format::count_prompt);
    const std::int32_t count = read_non_negative(in, "number of processes");
    out.write(report_format::pairs_prompt);
    std::vector<proc> table;
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t at = read_non_negative(in, "arrival time", id);
        const std::int32_t bt = read_non_negative(in, "burst time", id);
        table.push_back({id, at, bt, 0, 0, 0});
    }
    return table;
}

void write_row(console::output& out, const proc& p)
{
    const std::array<std::int32_t, 6> fields{p.id, p.at, p.bt, p.et, p.tat, p.wt};
    constexpr std::size_t field_chars = 11; // "-2147483648"
    char* const start = out.reserve(fields.size() * (field_chars + 1));
    char* end = start;
    for (const std::int32_t field : fields) {
        end = std::to_chars(end, end + field_chars, field).ptr;
        *end++ = '\t';
    }
    end[-1] = '\n';
    out.commit(end);
}

void write_report(console::output& out, std::span<const proc> table, const sched::running_sums& sums)
{
    out.write(report_format::header);
    for (const proc& p : table)
        write_row(out, p);
    // With no processes both averages are 0/0, printed as "%lg" prints a NaN.
    const auto count = static_cast<double>(table.size());
    out.write(report_format::averages_line(sums.tat / count, sums.wt / count));
}

} // namespace

int proc_cmp_id(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->id - static_cast<const proc*>(b)->id;
}

namespace sched {

void reject_late_completion(std::int32_t id)
{
    console::fail({"process " + std::to_string(id), "completion time exceeds 2147483647"});
}

void set_completion(proc& p, std::int32_t et)
{
    p.et = et;
    p.tat = p.et - p.at;
    p.wt = p.tat - p.bt;
}

void complete(proc& p, std::int32_t et, running_sums& sums)
{
    set_completion(p, et);
    sums.tat += static_cast<double>(p.tat);
    sums.wt += static_cast<double>(p.wt);
}

// A least-significant-digit radix sort of the pairs (field, position). Each
// pass is stable, and so is the whole sort. The first pass that is needed
// reads the table itself, and a pass over a digit that every key shares is
// skipped, so narrow keys cost a single pass.
std::vector<keyed> sort_by(std::span<const proc> table, std::int32_t proc::*field)
{
    constexpr int digit_bits = 11;
    constexpr int passes = 3; // 33 bits cover the 32 of the key
    constexpr std::size_t radix = std::size_t{1} << digit_bits;
    // Flipping the sign bit makes unsigned order agree with signed order.
    const auto digit = [](std::int32_t key, int pass) {
        const std::uint32_t bits = static_cast<std::uint32_t>(key) ^ 0x8000'0000U;
        return static_cast<std::size_t>(bits >> (pass * digit_bits)) & (radix - 1);
    };
    const std::size_t size = table.size();

    std::array<std::array<std::size_t, radix>, passes> counts{};
    for (const proc& p : table)
        for (int pass = 0; pass < passes; ++pass)
            ++counts[pass][digit(p.*field, pass)];

    std::vector<keyed> items;
    std::vector<keyed> spare;
    for (int pass = 0; pass < passes; ++pass) {
        auto& count = counts[pass];
        if (size == 0 || count[digit(table[0].*field, pass)] == size)
            continue; // every key has the same digit here
        std::size_t offset = 0;
        for (std::size_t& c : count)
            offset += std::exchange(c, offset);
        spare.resize(size);
        if (items.empty()) {
            for (std::size_t i = 0; i < size; ++i) {
                const std::int32_t key = table[i].*field;
                spare[count[digit(key, pass)]++] = {key, static_cast<std::uint32_t>(i)};
            }
        } else {
            for (const keyed& item : items)
                spare[count[digit(item.key, pass)]++] = item;
        }
        items.swap(spare);
    }
    if (items.empty()) { // all keys equal: table order
        items.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            items[i] = {table[i].*field, static_cast<std::uint32_t>(i)};
    }
    return items;
}

void run_batch(console::input& in, console::output& out, scheduler schedule)
{
    std::vector<proc> table = read_batch(in, out);
    running_sums sums;
    schedule(table, sums);
    write_report(out, table, sums);
}

int run_program(const char* name, scheduler schedule)
{
    const auto dialogue = [schedule](console::input& in, console::output& out) { run_batch(in, out, schedule); };
    return console::run_on_standard_streams(name, dialogue);
}

int run_program(const char* name, scheduler schedule, std::string_view in, std::string& out, std::string& err)
{
    const auto dialogue = [schedule](console::input& input, console::output& output) {
        run_batch(input, output, schedule);
    };
    return console::run_in_memory(name, dialogue, in, out, err);
}

} // namespace sched
