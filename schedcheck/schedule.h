// The schedule that a student's answers are marked against: a scheduler's
// report as plain records, whatever reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace schedcheck {

// One row of the report's table.
struct process {
    std::int32_t id = 0;
    std::int32_t at = 0;
    std::int32_t bt = 0;
    std::optional<std::int32_t> pr; // in a report with a PR column
    std::int32_t et = 0;
    std::int32_t tat = 0;
    std::int32_t wt = 0;
};

// Process `id` held the processor from `start` to `end`.
struct slice {
    std::int32_t id = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

struct schedule {
    std::string title; // the report's file name, or "stdin"
    bool priorities = false; // the table has a PR column after BT
    std::vector<process> processes; // in id order from 0
    // The two averages as the report prints them ("%lg").
    std::string average_turnaround;
    std::string average_waiting;
    // In time order. A report that lists no slices has one a process,
    // from et - bt to et.
    std::vector<slice> slices;
    bool preemptive = false; // the report lists its slices
};

} // namespace schedcheck
