// A plain report with a few completion times moved, for the fuzzers that
// need reports which are wrong in their times, or valid schedules that no
// policy makes: TAT, WT and the averages are worked out again from the
// moved times, so that only the schedule itself can be at fault.
#pragma once

#include <cstdint>
#include <string>

#include "tests/oracle/report_model.h"

namespace model {

// `real`'s rows (a valid plain report's, read by the model) as a report
// without the prompt, one to three of their completion times moved by at
// most `reach` either way, chosen by `seed`; "" for an empty batch.
std::string moved_report(const report_reading& real, std::uint32_t seed, std::int64_t reach);

} // namespace model
