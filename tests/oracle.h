// The scheduling loops exactly as first written: a sort of the table by the
// policy's comparator, then a walk over it, quadratic for `sjf`. The
// programs must give the same bytes for every batch.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace oracle {

struct arrival {
    std::int32_t at;
    std::int32_t bt;
};

// The batch as a user types it: the count, then one pair a line.
std::string batch_text(std::span<const arrival> batch);

// The whole stdout of a run on `batch_text(batch)`.
std::string fcfs_output(std::span<const arrival> batch);
std::string sjf_output(std::span<const arrival> batch);

} // namespace oracle
