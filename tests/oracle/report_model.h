// What the report reader must make of any text given as a scheduler's report,
// worked out apart from it: whether the text is a report exactly as the
// schedulers write it and, when it is, its figures and its runs; when it is
// not, the line of the first fault.
//
// The rules, in the order they are applied (a fault found by an earlier
// step is the one named, whatever follows it):
//  1. The lines are read in order, each ending in "\n" and at most 65536
//     bytes long without it: the prompt line if there is one, the header,
//     the rows, and the averages line, which ends the rows (the first line
//     that starts with "avg:"). A row is the table's fields, each "0" or
//     [1-9][0-9]* with a "-" before a nonzero value, within 32 bits, joined
//     by single tabs; its id is the next in order from 0; no time is
//     negative; TAT is ET - AT and WT is TAT - BT. A fault of a line is
//     named at that line, the averages line's missing newline included;
//     the end of the input before the header or the averages line is named
//     at the last line there is (1 when there is none).
//  2. Once the rows have ended, no two runs, a row's from ET - BT to ET,
//     overlap on the processor (see overlap()). The runs are taken in time
//     order, by start, then end, then id; the fault is named at the row of
//     the first that overlaps one before it.
//  3. The averages line is exactly what the rows give.
//  4. Nothing follows.
//
// With the slices allowed, a table may also have a PR column after BT
// (seven fields; a prompt line must name the same table as the header),
// and "slices:" right after the averages line starts the section, which
// then takes the place of the rows' runs in step 2 and of step 4: its
// header, then each slice line checked as it comes (three fields; a
// process of the table; start <= end; not before the previous slice's end;
// not before its process's arrival; its process's slices so far no longer
// than its burst and not past its ET), named at the slice's line; after
// the last, each process in id order has a slice, slices adding up to its
// burst and the last ending at its ET, named at its row's line. Whether
// consecutive slices of a process are merged, and whether only a burst of
// 0 has a slice of length 0, is not checked: the writers see to it, and
// the figures are the same either way.
//
// schedsim's extended report (report_format/simulation_format.h) is read
// too: a job list's table "ID AT BT IO PR ET TAT WT IOW" (no prompt; TAT is
// ET - AT and BT + IO + WT + IOW; its averages line the averages of TAT, WT
// and IOW), or a batch's table followed by the slices' header
// "ID START END CPU KIND". Its slices, each checked as it comes: a process
// of the table; KIND run or switch with a processor number, or io with
// "-", processors numbered below 65536; start <= end, of length 0 only for
// the one run of a burst of 0, a switch never to a burst of 0; in
// the order of their ends, then starts, the processors' slices (by
// processor) before the I/O bursts (by id); not before the process's
// arrival nor after its ET; its runs no longer than BT and its I/O no
// longer than IO so far; overlapping no slice of its processor and no
// other slice of its process (a run is an instant only inside another
// slice); a switch followed on its processor, from its end, by its
// process's run or (preempted as the switch ends) a switch to another. The input ending before "processors:" is named
// at its last line. After the last slice, no switch waits for its run (the lowest-numbered processor's named at its
// line), and each process in id order has a run (at its row), its runs add up to BT, its I/O to IO and its last run
// ends at ET (at its last slice). Then "processors:", its header "CPU BUSY SWITCH IDLE" and a line a processor from 0,
// each its runs', its switches' and the rest of the time up to the last completion; at least one (else named at the
// last line), and one for each processor a slice names (else the lowest-numbered named at its first slice); nothing
// follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Process `id`, arrived at `arrival`, holding the processor from `start` to
// `end`; an instant when `end` equals `start`.
struct report_run {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int32_t id = 0;
    std::int32_t arrival = 0;
    bool operator==(const report_run&) const = default;
};

struct report_figures {
    std::int64_t processes = 0;
    std::int64_t makespan = 0; // the last completion
    std::int64_t busy = 0; // the sum of the bursts
    std::int64_t idle = 0;
    // Undefined for a makespan of 0.
    std::optional<double> utilisation; // in percent
    std::optional<double> throughput; // processes a time unit
    // Undefined for an empty batch; the values the averages line prints.
    std::optional<double> average_turnaround;
    std::optional<double> average_waiting;
    std::optional<std::int32_t> longest_wait;
    std::int32_t longest_waiter = -1; // the lowest id among equal waits
    // An extended report's: the processors' time switching, and the count
    // of processors; `idle` is then all of their idle time, and
    // `utilisation` busy over makespan times processors.
    std::int64_t switching = 0;
    std::int64_t processors = 1;
    bool operator==(const report_figures&) const = default;
};

// The rule the first fault breaks, as far as a test needs to tell them
// apart: the fields a lax reader takes for numbers and the missing final
// newline on their own, the rest together.
enum class report_fault {
    none,
    not_canonical, // "-0", or a leading zero as in "0008"; the line is right otherwise
    no_newline, // the last line is right but for its newline
    line_too_long,
    layout, // the prompt, the header, a row's fields or id, a line after the end
    times, // a negative time, TAT or WT that does not add up
    overlap,
    averages,
    slices, // the slices section's header or a slice
    processors, // the processors' section of an extended report
};

// An extended report's slice as it stands: `cpu` is -1 for I/O.
enum class slice_kind { run, switching, io };
struct report_slice {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int32_t id = 0;
    std::int32_t cpu = 0;
    slice_kind kind = slice_kind::run;
    bool operator==(const report_slice&) const = default;
};

// A line of the processors' section.
struct processor_times {
    std::int64_t busy = 0;
    std::int64_t switching = 0;
    std::int64_t idle = 0;
    bool operator==(const processor_times&) const = default;
};

struct report_reading {
    report_fault fault = report_fault::none;
    std::int64_t fault_line = 0; // from 1; 0 for a valid report
    std::string why; // for a person reading a failed test
    report_figures figures;
    std::vector<report_run> runs; // in time order; an extended report's run slices in its order
    // An extended report's, empty otherwise.
    bool extended = false;
    std::vector<report_slice> slices;
    std::vector<processor_times> processors;
    bool valid() const { return fault == report_fault::none; }
};

struct report_rules {
    // The table with a PR column and the slices section after the averages
    // line, written by the preemptive and priority schedulers.
    bool with_slices = true;
};

report_reading read_report(std::string_view text, report_rules rules = {});

// Whether two runs hold the processor at once. Runs of some length are the
// spans [start, end), which overlap when they share any time. An instant at
// t overlaps a run only strictly inside it (start < t < end): at either end
// of a run it is before or after it. Two instants never overlap, at the
// same time or not.
bool overlap(const report_run& a, const report_run& b);

} // namespace model
