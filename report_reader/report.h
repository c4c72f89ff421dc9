// A scheduler's report read back and checked, in either table shape and
// with its slices when it has them: each process's record as its row gave
// it, the schedule as stretches of time on the processor, and the figures
// that sum it up. gantt draws it; schedcheck marks a table against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "memory/large_block.h"
#include "report_reader/line_source.h"

namespace report_reader {

// Process `id` held the processor from `start` to `end`; `end` equals
// `start` for a burst of 0. With `id` equal to `busy_stretch`, processes
// not told apart held it throughout.
struct run {
    std::int32_t start;
    std::int32_t end;
    std::int32_t id;
    std::int32_t arrival; // of the process
};
inline constexpr std::int32_t busy_stretch = -2;

// "P<id>": how charts and messages name process `id`.
std::string process_name(std::int32_t id);

// A process as its row gave it, checked; `pr` is 0 in a table without
// priorities.
struct process {
    std::int32_t at, bt, pr, et;
    std::int32_t tat() const { return et - at; }
    std::int32_t wt() const { return et - at - bt; }
};

struct figures {
    std::int64_t processes = 0;
    std::int64_t makespan = 0; // from time 0 to the last completion
    std::int64_t busy = 0; // the sum of the bursts
    std::int64_t idle = 0; // makespan - busy
    // Undefined for a makespan of 0.
    std::optional<double> utilisation; // busy / makespan, in percent
    std::optional<double> throughput; // processes / makespan
    // Undefined for an empty batch.
    std::optional<double> average_turnaround;
    std::optional<double> average_waiting;
    std::optional<std::int32_t> longest_wait;
    std::int32_t longest_waiter = -1; // the lowest id among equal waits
    // Response: from arrival to the first time on the processor.
    std::optional<double> average_response;
    std::optional<std::int32_t> longest_response;
    std::int32_t longest_responder = -1; // the lowest id among equals
    // The times the processor passed from one process to another, idle
    // between them or not; a process with a burst of 0 never holds it.
    std::int64_t context_switches = 0;
    // An extended report's: the processors' time switching, counted
    // apart, neither busy nor idle; `idle` is then the processors' idle
    // time in all and `utilisation` the busy share of all of it.
    std::int64_t switching = 0;
};

// What schedsim's extended report adds (report_format/simulation_format.h).
// A slice of its kind; `cpu` is -1 for an I/O burst.
enum class slice_kind : std::uint8_t { run, switching, io };
struct sim_slice {
    std::int32_t start;
    std::int32_t end;
    std::int32_t id;
    std::int32_t cpu;
    slice_kind kind;
};

// A line of the processors' section: each time up to the last completion.
struct processor_time {
    std::int64_t busy = 0;
    std::int64_t switching = 0;
    std::int64_t idle = 0;
    // Undefined for a makespan of 0.
    std::optional<double> utilisation; // busy / makespan, in percent
};

// A job list's row beyond its record: its I/O time, its wait for the
// shared device, and its time ready.
struct io_times {
    std::int32_t io;
    std::int32_t iow;
};

struct report {
    std::string title; // the file name, or "stdin"
    bool sliced = false; // the report lists its slices
    bool priorities = false; // the table has a PR column
    // A record a process, in id order from 0.
    memory::large_vector<process> processes;
    // In time order: a run a process, or a run a slice; or, for a report
    // of more slices than it has processes (and than a chart could label),
    // the busy stretches, which give the busy time of any stretch of time
    // exactly in memory that follows the idle gaps rather than the slices.
    // An extended report's are its run slices, every one, in the order of
    // their ends, the processors' runs interleaved.
    memory::large_vector<run> runs;
    bool each_process_shown = true; // false when `runs` are busy stretches
    figures summary;
    // An extended report's, empty otherwise: its slices in the report's
    // order (every one, never merged), a line a processor, and, for a job
    // list's table, the I/O times a process.
    bool extended = false;
    bool jobs = false; // the table is a job list's: ID AT BT IO PR ET TAT WT IOW
    memory::large_vector<sim_slice> slices;
    memory::large_vector<processor_time> processors;
    memory::large_vector<io_times> io;
};

// Process `id`'s waiting time as its table's WT column gives it: TAT - BT,
// less its I/O and its wait for the device in a job list's table.
std::int32_t waiting_time(const report& r, std::size_t id);

// Which slices the runs keep: each while they are few enough for a chart
// to draw one by one, then busy stretches; or every one.
enum class slices_kept { for_a_chart, every };

// Reads and checks a whole report; a fault throws `message::failure` as
// "TITLE:LINE: what is wrong".
report read_report(line_source& lines, std::string title, slices_kept kept = slices_kept::for_a_chart);

// `read_report` on bytes in memory.
report read_report(std::string_view text, std::string title, slices_kept kept = slices_kept::for_a_chart);

} // namespace report_reader
