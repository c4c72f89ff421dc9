// The job list: what a batch of pairs cannot say, each process's CPU bursts
// with the I/O bursts between them, its priority, and for the policies
// that weigh them its tickets and nice value, in a form a person can type:
//
//   # a comment runs to the end of its line
//   job 0  cpu 5 io 3 cpu 2  priority 1
//   job 2  cpu 8              tickets 50 nice -5
//
// A process is the word "job" and its arrival time, then its bursts,
// "cpu N" and "io N" in turn from a CPU burst to a CPU burst, and in any
// place after its arrival "priority N", "tickets N" and "nice N". Words and
// numbers are separated by any white space, so that a process may take
// one line or several. Processes are numbered from 0 in the order given.
// Times and priorities are decimal integers from 0 to 2147483647, bursts at
// least 1, tickets from 1 and nice values from -20 to 19; by default a
// process has priority 0, one ticket and nice 0.
#pragma once

#include "engine/workload.h"
#include "io/input.h"

namespace job_list {

// Reads a job list to its end; throws `message::failure` naming the line
// and the text at fault.
engine::workload read(io::input& in);

} // namespace job_list
