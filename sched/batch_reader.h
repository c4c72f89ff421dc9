// The first half of every scheduler's dialogue: the prompts, and the batch
// read after them (batch_format/batch_format.h).
#pragma once

#include "io/input.h"
#include "io/output.h"
#include "sched/batch.h"

namespace sched {

// Reads the batch, the pairs or, `with_priorities`, the triples, after
// writing the prompts; rejects a number that is not a count or a time from
// 0 to 2147483647, naming it and its process (at a terminal, asks for it
// again); notes input after the batch that it can see.
batch read_batch(io::input& in, io::output& out, bool with_priorities);

} // namespace sched
