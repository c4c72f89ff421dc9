// The table of a scheduler's report and its averages line
// (report_format/report_format.h).
#pragma once

#include <cstdint>
#include <span>

#include "io/output.h"
#include "sched/batch.h"
#include "sched/sums.h"

namespace sched {

// Writes the header, a row a process with its completion time `et`, by id,
// and the averages line of `sums`: the table with priorities when the
// batch has them.
void write_report(io::output& out, const batch& b, std::span<const std::int32_t> et, const running_sums& sums);

} // namespace sched
