// The schedule that a student's answers are marked against: a scheduler's
// report as the report reader reads it, with every slice kept.
#pragma once

#include <string>
#include <string_view>

#include "report_reader/report.h"

namespace schedcheck {

// A process by its row, and a time it held the processor: a slice, or in
// a report that lists no slices its one run, from et - bt to et.
using report_reader::process;
using slice = report_reader::run;

// The processes in id order from 0, and the runs in time order (the
// report lists its slices when `sliced`); `priorities` when the table has
// a PR column after BT.
using schedule = report_reader::report;

// Reads the whole report from `fd`; a report the reader refuses throws its
// `message::failure` ("TITLE:LINE: ...").
schedule read_schedule(int fd, const std::string& title);

// The same on bytes in memory.
schedule read_schedule(std::string_view text, const std::string& title);

} // namespace schedcheck
