#include "tests/oracle/rounding_batch.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace oracle {

namespace {

struct process {
    std::int64_t at;
    std::int64_t bt;
    std::int64_t pr;
    std::int64_t et;
};

constexpr std::int64_t ones = 100'000; // ids 0 to ones - 1
constexpr std::int64_t two_to_the_53 = std::int64_t{1} << 53;

// The processes after the ones, as scheduled with no arrival moved: their
// turnaround times all even, and the instant the last completes.
std::vector<process> long_ones(rounding_shape shape)
{
    std::vector<process> jobs;
    if (shape == rounding_shape::behind_one_long_job) {
        constexpr std::int64_t burst = 2'147'000'000;
        jobs.assign(4'200'000, {2, 0, 1, burst});
        jobs[0] = {0, burst, 0, burst};
    } else {
        constexpr std::int64_t burst = 252;
        jobs.resize(8'500'000);
        for (std::size_t r = 0; r < jobs.size(); ++r)
            jobs[r] = {0, burst, 0, burst * static_cast<std::int64_t>(r + 1)};
    }
    return jobs;
}

// Later arrivals for the jobs from the last one back, `cut` off their
// turnaround total; each still arrives before it starts.
void arrive_later(std::vector<process>& jobs, std::int64_t cut)
{
    constexpr std::int64_t most = 2'000'000'000;
    for (std::size_t r = jobs.size() - 1; cut > 0; --r) {
        const std::int64_t by = std::min(cut, most);
        if (jobs[r].at + by > jobs[r].et - jobs[r].bt)
            throw std::logic_error("a job moved past its start");
        jobs[r].at += by;
        cut -= by;
    }
}

void append(std::string& text, std::int64_t value, char after)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
    text += after;
}

std::string averages(double tat, double wt, std::int64_t count, bool with_priorities)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s%lg\t%lg\n", with_priorities ? "avg:\t\t\t\t\t" : "avg:\t\t\t\t",
                  tat / static_cast<double>(count), wt / static_cast<double>(count));
    return line;
}

} // namespace

rounding_batch make_rounding_batch(rounding_shape shape, bool with_priorities)
{
    std::vector<process> jobs = long_ones(shape);
    const auto count = static_cast<std::int64_t>(jobs.size()) + ones;
    std::int64_t total = 0;
    for (const process& p : jobs)
        total += p.et - p.at;

    // "%lg" keeps six digits: between 10^9 and 10^10 the average rounds at
    // every 10^4 from 5000. The largest such point that the total with the
    // ones can pass is taken; the long jobs' total is cut to lie half the
    // ones below it, on a multiple of 4.
    const std::int64_t reachable = (total + ones / 2) / count;
    const std::int64_t point = (reachable - 5000) / 10'000 * 10'000 + 5000;
    const std::int64_t target = (point * count - ones / 2) / 4 * 4;
    if (point < 1'000'000'000 || target <= two_to_the_53)
        throw std::logic_error("the batch does not reach the range it is for");
    arrive_later(jobs, total - target);

    rounding_batch b;
    b.count = count;
    const std::int64_t start = jobs.back().et + 2;
    b.text.reserve(static_cast<std::size_t>(count) * 24);
    append(b.text, count, '\n');
    const auto row = [&](std::int64_t at, std::int64_t bt, std::int64_t pr) {
        append(b.text, at, ' ');
        append(b.text, bt, with_priorities ? ' ' : '\n');
        if (with_priorities)
            append(b.text, pr, '\n');
    };
    for (std::int64_t id = 0; id < ones; ++id)
        row(start + 2 * id, 1, 0);
    double long_tat = 0;
    for (const process& p : jobs) {
        row(p.at, p.bt, p.pr);
        long_tat += static_cast<double>(p.et - p.at); // every partial sum even and below 2^54: exact
        b.wt += static_cast<double>(p.et - p.at - p.bt);
    }
    b.tat_in_completion_order = long_tat;
    for (std::int64_t id = 0; id < ones; ++id)
        b.tat_in_completion_order += 1;
    for (std::int64_t id = 0; id < ones; ++id)
        b.tat_in_id_order += 1;
    for (const process& p : jobs)
        b.tat_in_id_order += static_cast<double>(p.et - p.at);
    b.completion_order_line = averages(b.tat_in_completion_order, b.wt, count, with_priorities);
    b.id_order_line = averages(b.tat_in_id_order, b.wt, count, with_priorities);
    return b;
}

} // namespace oracle
