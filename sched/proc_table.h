// The process table, as every policy sees it. A row of the report is a
// `proc`, with `proc_cmp_id` for input order; each policy has its own
// `proc_cmp` (fcfs.h, sjf.h). The table itself is kept in parts, each in
// its own header, included here:
//   batch.h        the batch as read, by id;
//   batch_reader.h the prompts and the reading of the batch;
//   orders.h       the batch sorted by arrival, by burst, by priority;
//   completions.h  what a policy works out: completion times and order.
// The sums of the averages are in sums.h, the report's table in
// report_writer.h, the dialogue and its runners in dialogue.h.
#pragma once

#include <cstdint>

#include "sched/batch.h"
#include "sched/batch_reader.h"
#include "sched/completions.h"
#include "sched/orders.h"

// One process of the report: a row of the table, in input order, so that
// its position is its `id`.
struct proc {
    std::int32_t id; // position in the input, from 0
    std::int32_t at; // arrival time
    std::int32_t bt; // burst time
    std::int32_t et; // completion time
    std::int32_t tat; // turnaround time, et - at
    std::int32_t wt; // waiting time, tat - bt
};

// Compares two `proc`s by `id`, input order, in the form qsort takes.
int proc_cmp_id(const void* a, const void* b);
