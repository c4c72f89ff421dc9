#include "batchgen/batch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "batchgen/draws.h"
#include "message/message.h"
#include "sort/radix.h"

namespace batchgen {

namespace {

// The three streams of draws, each a xoshiro256** of its own seeded by the
// next four values of one SplitMix64 started at the seed: the arrivals,
// then the bursts, then the priorities. A batch's arrivals do not depend on
// how its bursts are drawn, nor its pairs on whether it has priorities.
enum class stream { arrivals, bursts, priorities };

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

// `x` rounded to the nearest integer, halves away from 0, and cut to at
// least `least`; `x` is known to round to at most `most`.
std::int32_t rounded_at_least(double x, std::int32_t least)
{
    return std::max(least, static_cast<std::int32_t>(std::max(std::round(x), -1.0)));
}

std::int32_t burst(xoshiro256& source, const plan& p)
{
    switch (p.bursts) {
    case burst_kind::uniform:
        return uniform_in(source, p.burst_range);
    case burst_kind::exponential:
        return rounded_at_least(p.burst_mean * exponential(source), least_burst(p));
    case burst_kind::normal:
        break;
    }
    return rounded_at_least(p.burst_mean + p.burst_deviation * normal(source), least_burst(p));
}

// LSD radix sort of times that are not negative, by the schedulers' digits;
// a pass over a digit that every time shares is skipped.
void sort_times(std::vector<std::int32_t>& times)
{
    std::vector<radix::counts> counts(radix::passes);
    for (const std::int32_t t : times)
        for (int pass = 0; pass < radix::passes; ++pass)
            ++counts[static_cast<std::size_t>(pass)][radix::digit(t, pass)];
    std::vector<std::int32_t> spare;
    for (int pass = 0; pass < radix::passes; ++pass) {
        auto& count = counts[static_cast<std::size_t>(pass)];
        if (times.empty() || count[radix::digit(times[0], pass)] == times.size())
            continue;
        radix::to_starts(count);
        spare.resize(times.size());
        for (const std::int32_t t : times)
            spare[count[radix::digit(t, pass)]++] = t;
        times.swap(spare);
    }
}

} // namespace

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
    if (p.bursts == burst_kind::exponential && p.burst_mean * most_exponential >= limit)
        return "a burst may reach 36.74 times the mean, which passes 2147483647";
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
        sort_times(times);
        break;
    case arrival_kind::poisson: {
        // The first process arrives at 0, each other one an exponential gap
        // after the one before it; the clock adds the gaps unrounded.
        double clock = 0.0;
        for (std::size_t id = 1; id < times.size(); ++id) {
            clock += p.mean_gap * exponential(source);
            if (clock >= most + 0.5)
                message::fail({"process " + std::to_string(id) + " would arrive after 2147483647"});
            times[id] = static_cast<std::int32_t>(std::round(clock));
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
    out.write("\n");
    constexpr std::size_t field_chars = 11; // ten digits and a blank or a newline
    for (const std::int32_t at : arrivals) {
        char* const room = out.reserve<3 * field_chars>();
        char* end = std::to_chars(room, room + field_chars, at).ptr;
        *end++ = ' ';
        end = std::to_chars(end, end + field_chars, burst(bursts, p)).ptr;
        if (p.priorities) {
            *end++ = ' ';
            end = std::to_chars(end, end + field_chars, uniform_in(priorities, *p.priorities)).ptr;
        }
        *end++ = '\n';
        out.commit(end);
    }
}

} // namespace batchgen
