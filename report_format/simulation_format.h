// The text of schedsim's report where it goes past the schedulers': a plain
// batch on one processor with no switch cost is reported exactly as its
// scheduler reports it (report_format/report_format.h); otherwise the
// report is extended, as here, and its sections always come in this order.
//
// The table: a batch keeps its scheduler's columns; a job list has
//   ID AT BT IO PR ET TAT WT IOW
// BT the process's CPU time in all, IO its I/O time in all, PR its
// priority, WT the time it spent ready (the switches into it included),
// IOW the time it spent queued for the shared I/O device, so that
// TAT = BT + IO + WT + IOW; its averages line has the averages of TAT, WT
// and IOW under their columns.
//
// The slices: the title "slices:", the header "ID START END CPU KIND" and
// one line a slice, in the order of their ends, then of their starts, the
// processors' slices (by processor) before the I/O bursts (by id). KIND is
// "run" (the process ran on processor CPU), "switch" (CPU switched to the
// process) or "io" (the process did I/O; CPU is "-").
//
// The processors: the title "processors:", the header
// "CPU BUSY SWITCH IDLE" and a line a processor: its time running
// processes, switching, and idle, up to the last completion.
//
// The events a run tells (schedsim --events): the line "schedsim-events 1",
// the header "TIME EVENT CPU ID VALUE OTHER READY", and a line an event in
// the order of the story; its fields are described in schedsim(1).
#pragma once

#include <cstddef>
#include <string_view>

namespace simulation_format {

inline constexpr std::string_view job_header = "ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW\n";
inline constexpr std::size_t job_fields = 9;
inline constexpr std::string_view job_averages_prefix = "avg:\t\t\t\t\t\t";

inline constexpr std::string_view slices_title = "slices:\n";
inline constexpr std::string_view slices_header = "ID\tSTART\tEND\tCPU\tKIND\n";
inline constexpr std::string_view run_kind = "run";
inline constexpr std::string_view switch_kind = "switch";
inline constexpr std::string_view io_kind = "io";
inline constexpr std::string_view no_field = "-";

inline constexpr std::string_view processors_title = "processors:\n";
inline constexpr std::string_view processors_header = "CPU\tBUSY\tSWITCH\tIDLE\n";

inline constexpr std::string_view events_version = "schedsim-events\t1\n";
inline constexpr std::string_view events_header = "TIME\tEVENT\tCPU\tID\tVALUE\tOTHER\tREADY\n";

} // namespace simulation_format
