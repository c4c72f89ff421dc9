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

// What a run on `batch_text(batch)` gives: stdout, and for a batch whose
// clock would pass 2147483647 the rejection on stderr (without the
// program's name) with status 1.
struct outcome {
    std::string out;
    std::string err;
    int status = 0;
};

outcome fcfs_run(std::span<const arrival> batch);
outcome sjf_run(std::span<const arrival> batch);

// The stdout alone.
inline std::string fcfs_output(std::span<const arrival> batch)
{
    return fcfs_run(batch).out;
}
inline std::string sjf_output(std::span<const arrival> batch)
{
    return sjf_run(batch).out;
}

} // namespace oracle
