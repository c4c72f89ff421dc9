// batchgen --answers: an exercise sheet and its answer key in one text. The
// key is the schedulers' own reports: each scheduler is run, from the
// folder that batchgen was run from, on the batch, and what it writes is
// copied under a heading of its own, "==> NAME <==", as tail heads the
// files it joins.
#pragma once

#include <cstdint>
#include <span>

#include "batchgen/batch.h"
#include "io/output.h"

namespace batchgen {

// The priorities of an answer sheet for which none are asked.
inline constexpr range sheet_priorities{1, 5};

// Writes the sheet of the batch that `p` and these arrival times make, then
// a report of each policy on it. Throws `message::failure` when a scheduler
// cannot be run or does not end well (its own message is on stderr).
void write_answers(io::output& out, const plan& p, std::span<const std::int32_t> arrivals);

} // namespace batchgen
