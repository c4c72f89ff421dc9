#include "batchgen/batch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "batch_format/batch_format.h"
#include "batchgen/draws.h"
#include "message/message.h"
#include "sort/radix_sort.h"

namespace batchgen {

namespace {

// The streams of draws, each a xoshiro256** of its own seeded by the next
// four values of one SplitMix64 started at the seed: the arrivals, then the
// bursts, then the priorities, and for a job list the number of CPU bursts
// of each process, its I/O bursts, tickets and nice values. A batch's
// arrivals do not depend on how its bursts are drawn, nor its pairs on
// whether it has priorities, nor a batch on the streams a job list adds.
enum class stream { arrivals, bursts, priorities, cpu_burst_counts, io_bursts, tickets, nice };

xoshiro256 stream_of(std::uint64_t seed, stream which)
{
    splitmix64 seeder(seed);
    for (int skip = 0; skip < 4 * static_cast<int>(which); ++skip)
        seeder.next();
    return xoshiro256(seeder);
}

// An integer in [r.low, r.high], uniform.
std::int32_t uniform_in(xoshiro256& source, range r)
{
    const auto size = static_cast<std::uint64_t>(r.high - r.low) + 1;
    return r.low + static_cast<std::int32_t>(uniform_below(source, size));
}

// `x` rounded and cut to at least `least`; `x` is known to round to at
// most `most`, and to be above -2^62.
std::int32_t rounded_at_least(double x, std::int32_t least)
{
    return static_cast<std::int32_t>(std::max<std::int64_t>(least, rounded(x)));
}

// Counting sort of times in 0..span, for a span no larger than the count:
// how many times have each value, then each value that many times.
void count_times(std::vector<std::int32_t>& times, std::int32_t span)
{
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(span) + 1);
    for (const std::int32_t t : times)
        ++counts[static_cast<std::size_t>(t)];
    auto place = times.begin();
    for (std::size_t value = 0; value < counts.size(); ++value)
        place = std::fill_n(place, counts[value], static_cast<std::int32_t>(value));
}

// The times sorted by their value; they are not negative.
void radix_sort_times(std::vector<std::int32_t>& times)
{
    sort::digit_counts counts;
    for (const std::int32_t t : times)
        counts.add(static_cast<std::uint32_t>(t));
    sort::radix_sort(
        times, [](std::int32_t t) { return t; }, counts);
}

// The draws of a stream are made a block at a time before they are used:
// one draw does not wait for the last, so a block of logarithms overlaps,
// where each used at once would wait for the one before to be written.
constexpr std::size_t block = 256;

// Writes a line a process, "AT BT" or "AT BT PR", drawing each burst by
// `burst()` and each priority, when there are any, from `priorities`.
template <class Burst>
void write_lines(io::output& out, std::span<const std::int32_t> arrivals, Burst burst, std::optional<range> priorities,
                 xoshiro256& priority_source)
{
    constexpr std::size_t most = batch_format::line_chars(batch_format::fields(true));
    std::array<std::int32_t, block> bursts{};
    for (std::size_t first = 0; first < arrivals.size(); first += block) {
        const std::size_t size = std::min(block, arrivals.size() - first);
        for (std::size_t i = 0; i < size; ++i)
            bursts[i] = burst();
        if (!priorities) {
            for (std::size_t i = 0; i < size; ++i) {
                char* const room = out.reserve<most>();
                const auto at = static_cast<std::uint32_t>(arrivals[first + i]);
                out.commit(batch_format::put_line<2>(room, {at, static_cast<std::uint32_t>(bursts[i])}));
            }
            continue;
        }
        for (std::size_t i = 0; i < size; ++i) {
            char* const room = out.reserve<most>();
            const auto at = static_cast<std::uint32_t>(arrivals[first + i]);
            const auto bt = static_cast<std::uint32_t>(bursts[i]);
            const auto pr = static_cast<std::uint32_t>(uniform_in(priority_source, *priorities));
            out.commit(batch_format::put_line<3>(room, {at, bt, pr}));
        }
    }
}

// Bursts drawn from one distribution and stream, rounded and cut to at
// least `least`.
class burst_draws {
public:
    burst_draws(xoshiro256 source, burst_kind kind, range uniform, double mean, double deviation, std::int32_t least)
        : source_(source),
          normal_(source_),
          kind_(kind),
          uniform_(uniform),
          mean_(mean),
          deviation_(deviation),
          least_(least)
    {
    }
    burst_draws(const burst_draws&) = delete;
    burst_draws& operator=(const burst_draws&) = delete;

    std::int32_t next()
    {
        switch (kind_) {
        case burst_kind::uniform:
            break;
        case burst_kind::exponential:
            return rounded_at_least(mean_ * exponential(source_), least_);
        case burst_kind::normal:
            return rounded_at_least(mean_ + deviation_ * normal_.next(), least_);
        }
        return uniform_in(source_, uniform_);
    }

private:
    xoshiro256 source_;
    normal<xoshiro256> normal_; // draws from `source_`
    burst_kind kind_;
    range uniform_;
    double mean_;
    double deviation_;
    std::int32_t least_;
};

// " WORD N", when a range is given, N drawn from `source`.
void write_drawn(io::output& out, std::string_view word, const std::optional<range>& r, xoshiro256& source)
{
    if (!r)
        return;
    out.write(word);
    out.write_int(uniform_in(source, *r));
}

} // namespace

void write_job_list(io::output& out, const plan& p, std::span<const std::int32_t> arrivals)
{
    const job_plan& j = *p.jobs;
    burst_draws cpu(stream_of(p.seed, stream::bursts), p.bursts, p.burst_range, p.burst_mean, p.burst_deviation, 1);
    burst_draws io(stream_of(p.seed, stream::io_bursts), j.io, j.io_range, j.io_mean, j.io_deviation, 1);
    xoshiro256 counts = stream_of(p.seed, stream::cpu_burst_counts);
    xoshiro256 priorities = stream_of(p.seed, stream::priorities);
    xoshiro256 tickets = stream_of(p.seed, stream::tickets);
    xoshiro256 nice = stream_of(p.seed, stream::nice);
    for (const std::int32_t at : arrivals) {
        out.write("job ");
        out.write_int(at);
        out.write("  cpu ");
        out.write_int(cpu.next());
        for (std::int32_t left = uniform_in(counts, j.cpu_bursts) - 1; left > 0; --left) {
            out.write(" io ");
            out.write_int(io.next());
            out.write(" cpu ");
            out.write_int(cpu.next());
        }
        write_drawn(out, "  priority ", p.priorities, priorities);
        write_drawn(out, "  tickets ", j.tickets, tickets);
        write_drawn(out, "  nice ", j.nice, nice);
        out.write("\n");
    }
}

double mean_burst(const plan& p)
{
    switch (p.bursts) {
    case burst_kind::uniform:
        return (static_cast<double>(p.burst_range.low) + static_cast<double>(p.burst_range.high)) / 2.0;
    case burst_kind::exponential:
    case burst_kind::normal:
        break;
    }
    return p.burst_mean;
}

std::string bursts_too_large(const plan& p)
{
    constexpr double limit = most + 0.5; // what rounds to more than `most`
    // The largest whole mean whose largest burst rounds to `most` at most;
    // the message gives it, and the page.
    constexpr auto most_mean = static_cast<std::int32_t>(limit / most_exponential);
    static_assert(most_mean * most_exponential < limit && (most_mean + 1) * most_exponential >= limit);
    if (p.bursts == burst_kind::exponential && p.burst_mean > most_mean)
        return "a burst may reach 36.74 times the mean, so the mean may be at most " + std::to_string(most_mean);
    if (p.bursts == burst_kind::normal && p.burst_mean + most_normal * p.burst_deviation >= limit)
        return "a burst may reach the mean plus 12.01 deviations, which passes 2147483647";
    return "";
}

std::vector<std::int32_t> arrival_times(const plan& p)
{
    xoshiro256 source = stream_of(p.seed, stream::arrivals);
    std::vector<std::int32_t> times(static_cast<std::size_t>(p.processes), 0);
    switch (p.arrivals) {
    case arrival_kind::uniform:
        for (std::int32_t& t : times)
            t = uniform_in(source, {0, p.span});
        if (static_cast<std::size_t>(p.span) <= times.size())
            count_times(times, p.span);
        else
            radix_sort_times(times);
        break;
    case arrival_kind::poisson: {
        // The first process arrives at 0, each other one an exponential gap
        // after the one before it; the clock adds the gaps unrounded.
        double clock = 0.0;
        std::array<double, block> gaps{};
        for (std::size_t first = 1; first < times.size(); first += block) {
            const std::size_t size = std::min(block, times.size() - first);
            for (std::size_t i = 0; i < size; ++i)
                gaps[i] = p.mean_gap * exponential(source);
            for (std::size_t i = 0; i < size; ++i) {
                clock += gaps[i];
                if (clock >= most + 0.5)
                    message::fail({"process " + std::to_string(first + i) + " would arrive after 2147483647"});
                times[first + i] = static_cast<std::int32_t>(rounded(clock));
            }
        }
        break;
    }
    case arrival_kind::zero:
        break;
    }
    return times;
}

void write_batch(io::output& out, const plan& p, std::span<const std::int32_t> arrivals)
{
    xoshiro256 bursts = stream_of(p.seed, stream::bursts);
    xoshiro256 priorities = stream_of(p.seed, stream::priorities);
    out.write_int(p.processes);
    out.write(std::string_view(&batch_format::line_end, 1));
    const std::int32_t least = least_burst(p);
    switch (p.bursts) {
    case burst_kind::uniform:
        write_lines(
            out, arrivals, [&] { return uniform_in(bursts, p.burst_range); }, p.priorities, priorities);
        return;
    case burst_kind::exponential:
        write_lines(
            out, arrivals, [&] { return rounded_at_least(p.burst_mean * exponential(bursts), least); }, p.priorities,
            priorities);
        return;
    case burst_kind::normal: {
        normal<xoshiro256> draws(bursts);
        write_lines(
            out, arrivals, [&] { return rounded_at_least(p.burst_mean + p.burst_deviation * draws.next(), least); },
            p.priorities, priorities);
        return;
    }
    }
}

} // namespace batchgen
