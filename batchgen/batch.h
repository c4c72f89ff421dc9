// What batchgen makes: the plan of a batch as the command line gives it,
// its arrival times, and the batch written in the text the schedulers read
// (batch_format/batch_format.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch_format/batch_format.h"
#include "io/output.h"

namespace batchgen {

// The largest time, count or priority a batch may hold.
inline constexpr std::int32_t most = batch_format::most;

enum class arrival_kind { uniform, poisson, zero };
enum class burst_kind { uniform, exponential, normal };

struct range {
    std::int32_t low;
    std::int32_t high;
};

// What a job list adds to a batch: each process's number of CPU bursts,
// the I/O bursts between them, and its tickets and nice value when asked.
struct job_plan {
    range cpu_bursts{1, 1};
    burst_kind io = burst_kind::uniform;
    range io_range{1, 10}; // uniform I/O bursts
    double io_mean = 1.0; // exponential and normal I/O bursts
    double io_deviation = 0.0; // normal I/O bursts
    std::optional<range> tickets;
    std::optional<range> nice; // LOW may be below 0
};

// A batch as asked for. The defaults are a small classroom exercise.
struct plan {
    std::int32_t processes = 5;
    std::uint64_t seed = 0;
    arrival_kind arrivals = arrival_kind::uniform;
    std::int32_t span = 10; // uniform arrivals, over 0..span
    double mean_gap = 1.0; // Poisson arrivals
    burst_kind bursts = burst_kind::uniform;
    range burst_range{1, 10}; // uniform bursts
    double burst_mean = 1.0; // exponential and normal bursts
    double burst_deviation = 0.0; // normal bursts
    bool allow_zero = false; // bursts are cut to at least 0, not 1
    std::optional<range> priorities;
    // A job list in place of the batch: with --io, --cpu-bursts, --tickets
    // or --nice.
    std::optional<job_plan> jobs;
};

// The least burst the plan allows: 1, or 0 with `allow_zero`.
inline std::int32_t least_burst(const plan& p)
{
    return p.allow_zero ? 0 : 1;
}

// The mean of the distribution the bursts are drawn from, before they are
// rounded and cut.
double mean_burst(const plan& p);

// Why the bursts of the plan could pass `most`, or "" when none can.
std::string bursts_too_large(const plan& p);

// The arrival times of the batch in its order, ascending. Throws
// `message::failure` when an arrival would pass `most`.
std::vector<std::int32_t> arrival_times(const plan& p);

// Writes the batch with these arrival times, drawing each burst and
// priority as its line is written.
void write_batch(io::output& out, const plan& p, std::span<const std::int32_t> arrivals);

// Writes the job list of the plan, `p.jobs` given, with these arrival
// times: a line a process, "job AT  cpu N io N cpu N", then "priority P",
// "tickets T" and "nice N" as asked, each drawn from a stream of its own.
void write_job_list(io::output& out, const plan& p, std::span<const std::int32_t> arrivals);

} // namespace batchgen
