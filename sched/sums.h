// The sums of the turnaround and waiting times that the averages line
// divides by the count (report_format/report_format.h says how they are
// added up).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sched/batch.h"
#include "sched/completions.h"

namespace sched {

struct running_sums {
    double tat = 0.0;
    double wt = 0.0;
};

// The sums for completion times `et`, by id, when they are the integer
// totals. Nothing when the totals are too large for that: then only adding
// the times up in order of completion gives the sums.
std::optional<running_sums> exact_sums(const batch& b, std::span<const std::int32_t> et);

// The sums as adding the times up in double precision in order of
// completion gives them, for any policy.
running_sums sums_in_completion_order(const batch& b, const completions& c);

} // namespace sched
