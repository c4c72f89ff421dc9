/*
 * Collects the numbers that batch_format reads into a batch, one process per callback.
 */
#include "sched/batch_reader.h"

#include "batch_format/batch_reading.h"

namespace sched {

batch read_batch(io::input& in, io::output& out, bool with_priorities)
{
    batch b(with_priorities);
    batch_format::read_batch(in, out, with_priorities, [&](std::int32_t at, std::int32_t bt, std::int32_t pr) {
        // Pushed in the same callback as the pair, so that both get the same id.
        if (with_priorities)
            b.push_priority(pr);
        b.push_back({at, bt});
    });
    return b;
}

} // namespace sched
