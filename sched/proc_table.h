// The process record and the parts both schedulers share: the console
// dialogue that reads a batch, the ordering helpers, and the report.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// One process of the batch. The table holds the records in input order,
// so a record's position in it is its `id`.
struct proc {
    std::int32_t id; // position in the input, from 0
    std::int32_t at; // arrival time
    std::int32_t bt; // burst time
    std::int32_t et; // completion time
    std::int32_t tat; // turnaround time, et - at
    std::int32_t wt; // waiting time, tat - bt
};

// qsort comparator: input order, by `id`.
int proc_cmp_id(const void* a, const void* b);

namespace sched {

struct running_sums {
    double tat = 0.0;
    double wt = 0.0;
};

// Throws `console::failure`: process `id` would complete after 2147483647.
[[noreturn]] void reject_late_completion(std::int32_t id);

// `et` as the completion time of process `id`; rejected when it does not fit
// in a signed 32-bit time.
inline std::int32_t completion_time(std::int64_t et, std::int32_t id)
{
    if (et > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
        reject_late_completion(id);
    return static_cast<std::int32_t>(et);
}

// Fills in the completion of `p` at time `et`: `et`, `tat` and `wt`.
void set_completion(proc& p, std::int32_t et);

// `set_completion`, and adds the turnaround and waiting times to `sums`.
void complete(proc& p, std::int32_t et, running_sums& sums);

// A table position with the value of the field it is ordered by.
struct keyed {
    std::int32_t key;
    std::uint32_t index;
};

// The table's positions in ascending order of `field`, each with its value
// of it; equal values keep input order.
std::vector<keyed> sort_by(std::span<const proc> table, std::int32_t proc::*field);

// A scheduling policy: computes `et`, `tat` and `wt` of every record of the
// table (kept in input order), and adds to the sums exactly what adding up
// the turnaround and waiting times in order of completion gives.
using scheduler = void (*)(std::span<proc> table, running_sums& sums);

// The whole dialogue: prompts, reads and checks the batch, schedules it and
// writes the table of results with the averages.
void run_batch(console::input& in, console::output& out, scheduler schedule);

// `run_batch` on the standard streams, as program `name`; returns the exit
// status.
int run_program(const char* name, scheduler schedule);

// `run_batch` on bytes in memory, for tests and fuzzing.
int run_program(const char* name, scheduler schedule, std::string_view in, std::string& out, std::string& err);

} // namespace sched
