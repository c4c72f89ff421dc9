#include "batchgen/batch.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// LSD radix sort of times that are not negative, by the schedulers' digits;
// a pass over a digit that every time shares is skipped.
void radix_sort_times(std::vector<std::int32_t>& times)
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

// The pairs of decimal digits "00" to "99".
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value` in decimal at `at` and returns the end: its digits counted
// first, then written from the last, two at a time from the table of pairs.
char* put_decimal(char* at, std::uint32_t value)
{
    int digits = 1;
    for (std::uint64_t power = 10; power <= value; power *= 10)
        ++digits;
    char* const end = at + digits;
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, &digit_pairs[std::size_t{2} * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(p - 2, &digit_pairs[std::size_t{2} * value], 2);
    } else {
        *(p - 1) = static_cast<char>('0' + value);
    }
    return end;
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
    constexpr std::size_t line_chars = std::size_t{3} * 11; // ten digits and a blank or a newline, each
    std::array<std::int32_t, block> bursts{};
    for (std::size_t first = 0; first < arrivals.size(); first += block) {
        const std::size_t size = std::min(block, arrivals.size() - first);
        for (std::size_t i = 0; i < size; ++i)
            bursts[i] = burst();
        for (std::size_t i = 0; i < size; ++i) {
            char* const room = out.reserve<line_chars>();
            char* end = put_decimal(room, static_cast<std::uint32_t>(arrivals[first + i]));
            *end++ = ' ';
            end = put_decimal(end, static_cast<std::uint32_t>(bursts[i]));
            if (priorities) {
                *end++ = ' ';
                end = put_decimal(end, static_cast<std::uint32_t>(uniform_in(priority_source, *priorities)));
            }
            *end++ = '\n';
            out.commit(end);
        }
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
    out.write("\n");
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
