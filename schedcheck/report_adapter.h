// A scheduler's report read and checked by gantt's reader, and turned into
// the schedule that schedcheck marks against. The only place that knows
// gantt's record of a report.
#pragma once

#include <string>

#include "schedcheck/schedule.h"

namespace schedcheck {

// Reads the whole report from `fd` as gantt reads it; a report gantt
// refuses throws gantt's `message::failure` ("TITLE:LINE: ...").
schedule read_schedule(int fd, const std::string& title);

// The same on bytes in memory.
schedule read_schedule(const std::string& text, const std::string& title);

} // namespace schedcheck
