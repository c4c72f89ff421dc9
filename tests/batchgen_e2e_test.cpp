// batchgen run as built: the golden batches byte for byte, batches that the
// schedulers read with the count and ranges asked for, the statistics of
// large batches, and the command lines it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/child.h"

namespace {

testing_child::outcome batchgen(std::vector<std::string> arguments)
{
    return testing_child::run(BATCHGEN_PATH, "", {.arguments = std::move(arguments)});
}

// The golden batches. Teachers keep these in their course notes: a batch
// that changes here is a change of format, and the changelog must say so.
struct golden_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string batch;
};

const std::vector<golden_case> goldens = {
    {"defaults", {"-s", "7"}, "5\n0 8\n7 6\n9 6\n10 3\n10 6\n"},
    {"seed_0", {"--seed=0", "--processes=10"}, "10\n0 4\n4 9\n4 6\n5 8\n6 6\n8 5\n8 9\n9 9\n10 6\n10 5\n"},
    {"widest_ranges",
     {"-s", "18446744073709551615", "-n", "6", "--arrivals=uniform:2147483647", "--bursts=uniform:0-2147483647", "-z",
      "-p", "0-2147483647"},
     "6\n1089411296 232953207 353316592\n1202360426 725106271 588643571\n1218103806 721964155 2066131240\n"
     "1571401545 443802784 1088609529\n1605551807 1748872620 2116739173\n1648054284 845418777 1448754355\n"},
    {"poisson_exponential",
     {"-s", "5", "-n", "8", "--arrivals=poisson:3.5", "--bursts=exponential:2.5"},
     "8\n0 1\n1 4\n4 5\n8 2\n14 1\n17 3\n22 1\n24 2\n"},
    {"zero_normal_allow_zero",
     {"-s", "9", "-n", "8", "--arrivals=zero", "--bursts=normal:5,3", "--allow-zero"},
     "8\n0 0\n0 6\n0 9\n0 6\n0 11\n0 2\n0 9\n0 5\n"},
    {"load_normal_priorities",
     {"-s", "9", "-n", "8", "--load=0.7", "--bursts=normal:20,30", "--priorities=3-9"},
     "8\n0 1 6\n0 33 9\n8 64 4\n12 34 9\n50 80 3\n122 1 7\n161 58 3\n194 15 4\n"},
    {"empty", {"-s", "1", "-n", "0"}, "0\n"},
    // Job lists: the arrivals and the CPU bursts are the batch's draws
    // (those of "defaults" above for seed 7), a process's bursts taken in
    // turn from the bursts' stream.
    {"jobs_every_column",
     {"-s", "7", "--io=uniform:2-6", "--tickets=1-100", "--nice=-5-5", "-p", "1-3"},
     "job 0  cpu 8 io 6 cpu 6 io 3 cpu 6  priority 3  tickets 56  nice 0\n"
     "job 7  cpu 3 io 4 cpu 6 io 5 cpu 10  priority 1  tickets 55  nice 4\n"
     "job 9  cpu 6 io 5 cpu 7 io 3 cpu 5  priority 2  tickets 17  nice 4\n"
     "job 10  cpu 8 io 4 cpu 5 io 2 cpu 10  priority 2  tickets 94  nice -1\n"
     "job 10  cpu 5 io 5 cpu 10 io 3 cpu 8  priority 2  tickets 42  nice -1\n"},
    {"jobs_exponential_io_counts_in_a_range",
     {"-s", "7", "-n", "4", "--io=exponential:4", "-c", "1-4"},
     "job 0  cpu 8 io 7 cpu 6 io 2 cpu 6 io 2 cpu 3\njob 7  cpu 6 io 5 cpu 10 io 5 cpu 6\n"
     "job 9  cpu 7 io 1 cpu 5\njob 10  cpu 8 io 3 cpu 5 io 1 cpu 10 io 4 cpu 5\n"},
    {"jobs_tickets_alone",
     {"-s", "7", "-n", "3", "--tickets=1-10"},
     "job 0  cpu 8  tickets 6\njob 7  cpu 6  tickets 6\njob 9  cpu 6  tickets 2\n"},
    // The load counts a process's two CPU bursts: the gaps are twice
    // those of the batch "-s 9 -n 4 --load=0.5" (0 0 3 5).
    {"jobs_load_normal_io",
     {"-s", "9", "-n", "4", "--load=0.5", "--io=normal:5,3", "-c", "2"},
     "job 0  cpu 2 io 10 cpu 1\njob 0  cpu 4 io 7 cpu 6\njob 6  cpu 8 io 3 cpu 6\njob 10  cpu 7 io 8 cpu 5\n"},
    {"jobs_empty", {"-s", "1", "-n", "0", "--io=uniform:1-2"}, ""},
};

void PrintTo(const golden_case& c, std::ostream* os)
{
    *os << c.name;
}

class golden : public testing::TestWithParam<golden_case> {};

TEST_P(golden, bytes_are_fixed)
{
    const golden_case& c = GetParam();
    const auto got = batchgen(c.arguments);
    EXPECT_EQ(got.out, c.batch);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
}

INSTANTIATE_TEST_SUITE_P(batchgen, golden, testing::ValuesIn(goldens),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch read back strictly: the count on a line, then a line a process of
// two or three decimal integers separated by one blank.
struct line {
    std::int64_t at;
    std::int64_t bt;
    std::optional<std::int64_t> pr;
};

std::vector<line> read_batch(const std::string& text, bool triples)
{
    std::vector<line> lines;
    std::size_t from = 0;
    bool good = true;
    const auto number = [&](char after) -> std::int64_t {
        const std::size_t end = text.find(after, from);
        const std::string digits = text.substr(from, end == std::string::npos ? 0 : end - from);
        if (end == std::string::npos || digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            (digits[0] == '0' && digits != "0")) {
            ADD_FAILURE() << "no number ended by '" << (after == ' ' ? "blank" : "newline") << "' at byte " << from;
            good = false;
            return 0;
        }
        from = end + 1;
        return std::stoll(digits);
    };
    const std::int64_t count = number('\n');
    for (std::int64_t i = 0; i < count && good; ++i) {
        line l{number(' '), 0, std::nullopt};
        l.bt = number(triples ? ' ' : '\n');
        if (triples)
            l.pr = number('\n');
        lines.push_back(l);
    }
    EXPECT_EQ(from, text.size()) << "something after the last process";
    return lines;
}

struct property_case {
    const char* name;
    std::vector<std::string> arguments; // the seed and the count are added
    std::int64_t at_low, at_high; // every arrival within
    std::int64_t bt_low, bt_high; // every burst within
    bool both_reached; // the least and the largest burst are bt_low and bt_high
    std::int64_t pr_low = -1, pr_high = -1; // priorities, when asked for, both reached
    bool scheduled = true; // fcfs and sjf complete every process by 2147483647
};

void PrintTo(const property_case& c, std::ostream* os)
{
    *os << c.name;
}

// The exponential and normal bursts are cut at the least burst, which some
// are drawn below, and bounded by the mean times 36.74 or the mean plus
// 12.01 deviations.
const std::vector<property_case> properties = {
    {"defaults", {}, 0, 10, 1, 10, true},
    {"narrow_uniform", {"--arrivals=uniform:3", "--bursts=uniform:4-6"}, 0, 3, 4, 6, true},
    {"single_values", {"--arrivals=uniform:0", "--bursts=uniform:7-7"}, 0, 0, 7, 7, true},
    {"zero_arrivals", {"--arrivals=zero", "--bursts=uniform:0-2", "-z"}, 0, 0, 0, 2, true},
    {"poisson", {"--arrivals=poisson:0.5", "--bursts=uniform:1-3"}, 0, 2147483647, 1, 3, true},
    {"exponential_cut_at_1", {"--bursts=exponential:0.3"}, 0, 10, 1, 11, false},
    {"exponential_zero_allowed", {"--bursts=exponential:0.3", "-z"}, 0, 10, 0, 11, false},
    {"normal_cut_at_1", {"--bursts=normal:2,3"}, 0, 10, 1, 38, false},
    {"largest_values",
     {"--arrivals=uniform:2147483647", "--bursts=uniform:2147483646-2147483647"},
     0,
     2147483647,
     2147483646,
     2147483647,
     true,
     -1,
     -1,
     false},
    {"load", {"--load=0.9", "--bursts=uniform:1-9"}, 0, 2147483647, 1, 9, true},
    {"priorities", {"-p", "2-4"}, 0, 10, 1, 10, true, 2, 4},
};

class parses : public testing::TestWithParam<property_case> {};

// Every seed's batch parses, is in ascending order of arrival, keeps to the
// ranges, and is read by fcfs and sjf, which report one row a process.
TEST_P(parses, count_and_ranges_as_asked)
{
    const property_case& c = GetParam();
    const bool triples = c.pr_low >= 0;
    for (const char* seed : {"1", "2", "3"}) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-s", seed, "-n", "2000"});
        const auto got = batchgen(arguments);
        ASSERT_EQ(got.status, 0) << got.err;
        const std::vector<line> lines = read_batch(got.out, triples);
        ASSERT_EQ(lines.size(), 2000U);
        std::int64_t least_bt = INT64_MAX;
        std::int64_t most_bt = -1;
        std::int64_t least_pr = INT64_MAX;
        std::int64_t most_pr = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const line& l = lines[i];
            EXPECT_TRUE(l.at >= c.at_low && l.at <= c.at_high) << "arrival " << l.at;
            if (i > 0) {
                EXPECT_LE(lines[i - 1].at, l.at) << "process " << i << " out of order";
            }
            EXPECT_TRUE(l.bt >= c.bt_low && l.bt <= c.bt_high) << "burst " << l.bt;
            least_bt = std::min(least_bt, l.bt);
            most_bt = std::max(most_bt, l.bt);
            if (triples) {
                least_pr = std::min(least_pr, *l.pr);
                most_pr = std::max(most_pr, *l.pr);
            }
        }
        if (c.both_reached) {
            EXPECT_EQ(least_bt, c.bt_low) << "seed " << seed;
            EXPECT_EQ(most_bt, c.bt_high) << "seed " << seed;
        }
        if (triples) {
            EXPECT_EQ(least_pr, c.pr_low) << "seed " << seed;
            EXPECT_EQ(most_pr, c.pr_high) << "seed " << seed;
            continue;
        }
        if (!c.scheduled)
            continue;
        for (const char* scheduler : {FCFS_PATH, SJF_PATH}) {
            const auto report = testing_child::run(scheduler, got.out);
            EXPECT_EQ(report.status, 0) << report.err;
            EXPECT_EQ(std::count(report.out.begin(), report.out.end(), '\n'), 2000 + 3)
                << "prompts, header, a row a process, averages";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(batchgen, parses, testing::ValuesIn(properties),
                         [](const auto& info) { return std::string(info.param.name); });

// The default exercise starts at 0: its earliest arrival, of those that
// --arrivals=uniform:10 draws as asked, is moved there, and nothing else
// changes. Most seeds' draws do not start at 0 (16 of these 20).
TEST(batchgen_e2e, default_exercise_starts_at_0)
{
    int moved = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        const std::string s = std::to_string(seed);
        const auto exercise = read_batch(batchgen({"-s", s}).out, false);
        const auto asked = read_batch(batchgen({"-s", s, "--arrivals=uniform:10"}).out, false);
        ASSERT_EQ(exercise.size(), 5U);
        ASSERT_EQ(asked.size(), 5U);
        EXPECT_EQ(exercise[0].at, 0) << "seed " << seed;
        moved += asked[0].at > 0 ? 1 : 0;
        for (std::size_t i = 0; i < exercise.size(); ++i) {
            EXPECT_EQ(exercise[i].bt, asked[i].bt) << "seed " << seed << ", process " << i;
            if (i > 0) {
                EXPECT_EQ(exercise[i].at, asked[i].at) << "seed " << seed << ", process " << i;
            }
        }
    }
    EXPECT_EQ(moved, 16);
}

// The streams are apart: the pairs do not change with priorities, nor the
// arrivals with the bursts.
TEST(batchgen_e2e, columns_drawn_apart)
{
    const auto pairs = read_batch(batchgen({"-s", "11", "-n", "500"}).out, false);
    const auto triples = read_batch(batchgen({"-s", "11", "-n", "500", "-p", "0-9"}).out, true);
    const auto other_bursts = read_batch(batchgen({"-s", "11", "-n", "500", "--bursts=normal:30,8"}).out, false);
    ASSERT_EQ(pairs.size(), 500U);
    ASSERT_EQ(triples.size(), 500U);
    ASSERT_EQ(other_bursts.size(), 500U);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(triples[i].at, pairs[i].at);
        EXPECT_EQ(triples[i].bt, pairs[i].bt);
        EXPECT_EQ(other_bursts[i].at, pairs[i].at);
    }
}

// Statistics of 200000 processes: each sample figure within five standard
// errors of the one asked for (the standard error worked out from the
// distribution asked for, as stated beside each), which a correct draw misses
// once in some 1.7 million seeds; the seeds are fixed, so the test is too.
constexpr int large = 200000;

struct sample {
    double mean;
    double deviation;
};

sample sample_of(const std::vector<std::int64_t>& values)
{
    double sum = 0;
    for (const std::int64_t v : values)
        sum += static_cast<double>(v);
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const std::int64_t v : values)
        squares += (static_cast<double>(v) - mean) * (static_cast<double>(v) - mean);
    return {mean, std::sqrt(squares / static_cast<double>(values.size() - 1))};
}

std::vector<line> large_batch(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"-s", "2026", "-n", std::to_string(large)});
    const auto got = batchgen(arguments);
    EXPECT_EQ(got.status, 0) << got.err;
    return read_batch(got.out, false);
}

std::vector<std::int64_t> bursts_of(const std::vector<line>& lines)
{
    std::vector<std::int64_t> bursts(lines.size());
    std::transform(lines.begin(), lines.end(), bursts.begin(), [](const line& l) { return l.bt; });
    return bursts;
}

TEST(batchgen_statistics, bursts_have_the_mean_and_deviation_asked)
{
    const double n = large;
    // Uniform 1..100: mean 50.5, deviation sqrt((100^2 - 1) / 12) = 28.87.
    const sample uniform = sample_of(bursts_of(large_batch({"--bursts=uniform:1-100"})));
    EXPECT_NEAR(uniform.mean, 50.5, 5 * 28.87 / std::sqrt(n));
    EXPECT_NEAR(uniform.deviation, 28.87, 5 * 28.87 / std::sqrt(2 * n));
    // Exponential of mean 40, deviation 40; rounding and the cut at 1 move
    // the mean by about 0.01, far inside the tolerance.
    const sample exponential = sample_of(bursts_of(large_batch({"--bursts=exponential:40"})));
    EXPECT_NEAR(exponential.mean, 40, 5 * 40 / std::sqrt(n));
    // Normal 50, 10: the cut at 1 is 4.9 deviations away; rounding adds a
    // variance of 1/12.
    const sample normal = sample_of(bursts_of(large_batch({"--bursts=normal:50,10"})));
    EXPECT_NEAR(normal.mean, 50, 5 * 10 / std::sqrt(n));
    EXPECT_NEAR(normal.deviation, 10, 5 * 10 / std::sqrt(2 * n));
}

// The page's figures for a small mean: of exponential:0.5, the draws below
// 0.5, the fraction 1 - e^-1 = 63%, round to 0 and are raised to 1 unless
// --allow-zero is given; the raised bursts' mean is 1 - r + r / (1 - q) with
// q = e^(-1 / MEAN) and r its square root, 1.0576.
TEST(batchgen_statistics, small_means_are_raised_as_the_page_says)
{
    const double n = large;
    const std::vector<std::int64_t> kept = bursts_of(large_batch({"--bursts=exponential:0.5", "-z"}));
    const std::vector<std::int64_t> raised = bursts_of(large_batch({"--bursts=exponential:0.5"}));
    ASSERT_EQ(kept.size(), raised.size());
    double zeros = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        zeros += kept[i] == 0 ? 1 : 0;
        ASSERT_EQ(raised[i], std::max<std::int64_t>(kept[i], 1)) << "process " << i;
    }
    const double p = 1 - std::exp(-1.0);
    EXPECT_NEAR(zeros / n, p, 5 * std::sqrt(p * (1 - p) / n));
    const double q = std::exp(-1 / 0.5);
    const sample cut = sample_of(raised);
    EXPECT_NEAR(cut.mean, 1 - std::sqrt(q) + std::sqrt(q) / (1 - q), 5 * cut.deviation / std::sqrt(n));
}

TEST(batchgen_statistics, arrivals_have_the_rate_and_spread_asked)
{
    const double n = large;
    // Poisson of mean gap 25: n - 1 gaps add up to the last arrival, whose
    // relative standard error is 1 / sqrt(n - 1).
    const std::vector<line> poisson = large_batch({"--arrivals=poisson:25"});
    const double rate = (n - 1) / static_cast<double>(poisson.back().at);
    EXPECT_NEAR(rate, 1.0 / 25, 5 * (1.0 / 25) / std::sqrt(n - 1));
    // Uniform over 0..1000: mean 500, deviation sqrt((1001^2 - 1) / 12) = 288.96.
    const std::vector<line> uniform = large_batch({"--arrivals=uniform:1000"});
    std::vector<std::int64_t> arrivals(uniform.size());
    std::transform(uniform.begin(), uniform.end(), arrivals.begin(), [](const line& l) { return l.at; });
    EXPECT_NEAR(sample_of(arrivals).mean, 500, 5 * 288.96 / std::sqrt(n));
}

// With --load=0.8, fcfs finds the processor busy 80% of the time: the busy
// time over the makespan, a ratio of two sums whose relative standard errors
// (the deviation over the mean of an exponential, 1, over sqrt(n)) add in
// squares to sqrt(2 / n).
TEST(batchgen_statistics, load_is_the_busy_fraction)
{
    const auto batch = batchgen({"-s", "2026", "-n", std::to_string(large), "--load=0.8", "--bursts=exponential:40"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    const auto report = testing_child::run(FCFS_PATH, batch.out);
    ASSERT_EQ(report.status, 0) << report.err;
    std::istringstream rows(report.out);
    std::string skip;
    std::getline(rows, skip); // the prompts
    std::getline(rows, skip); // the header
    double busy = 0;
    double makespan = 0;
    for (int i = 0; i < large; ++i) {
        double id = 0, at = 0, bt = 0, et = 0, tat = 0, wt = 0;
        rows >> id >> at >> bt >> et >> tat >> wt;
        busy += bt;
        makespan = std::max(makespan, et);
    }
    ASSERT_TRUE(rows) << "a row missing";
    EXPECT_NEAR(busy / makespan, 0.8, 5 * 0.8 * std::sqrt(2.0 / large));
}

struct refused_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string message; // the first line on stderr, after "batchgen: "
};

const std::vector<refused_case> refused = {
    {"count_not_a_number", {"-n", "5x"}, "--processes: \"5x\" is not a whole number from 0 to 2147483647"},
    {"count_negative", {"-n", "-5"}, "--processes: \"-5\" is not a whole number from 0 to 2147483647"},
    {"count_too_large", {"-n", "2147483648"}, "--processes: \"2147483648\" is not a whole number from 0 to 2147483647"},
    {"count_far_too_large",
     {"-n", "99999999999999999999999"},
     "--processes: \"99999999999999999999999\" is not a whole number from 0 to 2147483647"},
    {"seed_too_large",
     {"-s", "18446744073709551616"},
     "--seed: \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"},
    {"seed_empty", {"--seed="}, "--seed: \"\" is not a whole number from 0 to 18446744073709551615"},
    {"span_too_large",
     {"--arrivals=uniform:2147483648"},
     "--arrivals=uniform:2147483648: \"2147483648\" is not a whole number from 0 to 2147483647"},
    {"arrivals_unknown", {"--arrivals=normal:3"}, "--arrivals: \"normal:3\" is not uniform:SPAN, poisson:GAP or zero"},
    {"arrivals_without_span",
     {"--arrivals=uniform"},
     "--arrivals: \"uniform\" is not uniform:SPAN, poisson:GAP or zero"},
    {"zero_with_value", {"--arrivals=zero:1"}, "--arrivals: \"zero:1\" is not uniform:SPAN, poisson:GAP or zero"},
    {"gap_zero",
     {"--arrivals=poisson:0"},
     "--arrivals=poisson:0: \"0\" is not a number above 0 and at most 2147483647, as 3 or 2.5"},
    {"gap_exponent",
     {"--arrivals=poisson:1e3"},
     "--arrivals=poisson:1e3: \"1e3\" is not a number above 0 and at most 2147483647, as 3 or 2.5"},
    {"gap_too_large",
     {"--arrivals=poisson:2147483647.5"},
     "--arrivals=poisson:2147483647.5: \"2147483647.5\" is not a number above 0 and at most 2147483647, as 3 or 2.5"},
    {"bursts_unknown",
     {"--bursts=poisson:3"},
     "--bursts: \"poisson:3\" is not uniform:LOW-HIGH, exponential:MEAN or normal:MEAN,DEV"},
    {"normal_without_deviation",
     {"--bursts=normal:5"},
     "--bursts: \"normal:5\" is not uniform:LOW-HIGH, exponential:MEAN or normal:MEAN,DEV"},
    {"normal_bad_deviation",
     {"--bursts=normal:5,x"},
     "--bursts=normal:5,x: \"x\" is not a number from 0 to 2147483647, as 3 or 2.5"},
    {"range_without_dash", {"--bursts=uniform:5"}, "--bursts=uniform:5: \"5\" is not a range LOW-HIGH, as 1-10"},
    {"range_without_high", {"-p", "1-"}, "--priorities: \"1-\" is not a range LOW-HIGH, as 1-10"},
    {"range_of_a_negative", {"-p", "-5"}, "--priorities: \"-5\" is not a range LOW-HIGH, as 1-10"},
    {"range_low_negative",
     {"--bursts=uniform:-1-5"},
     "--bursts=uniform:-1-5: \"-1\" is not a whole number from 0 to 2147483647"},
    {"range_high_negative",
     {"--bursts=uniform:1--5"},
     "--bursts=uniform:1--5: \"-5\" is not a whole number from 0 to 2147483647"},
    {"range_backwards", {"--bursts=uniform:5-2"}, "--bursts=uniform:5-2: \"5-2\" runs backwards (LOW is above HIGH)"},
    {"range_too_large",
     {"--bursts=uniform:1-2147483648"},
     "--bursts=uniform:1-2147483648: \"2147483648\" is not a whole number from 0 to 2147483647"},
    {"zero_bursts_not_allowed", {"--bursts=uniform:0-5"}, "--bursts=uniform:0-5: bursts of 0 need --allow-zero"},
    // 58455924 times 53 ln 2 is 2147483622.1; 58455925 times it passes. The
    // page and the message give the one limit, a whole number.
    {"exponential_could_pass",
     {"--bursts=exponential:58455925"},
     "--bursts=exponential:58455925: a burst may reach 36.74 times the mean, so the mean may be at most 58455924"},
    {"exponential_above_the_whole_limit",
     {"--bursts=exponential:58455924.01"},
     "--bursts=exponential:58455924.01: a burst may reach 36.74 times the mean, so the mean may be at most 58455924"},
    {"normal_could_pass",
     {"--bursts=normal:2000000000,12400000"},
     "--bursts=normal:2000000000,12400000: a burst may reach the mean plus 12.01 deviations, which passes 2147483647"},
    {"priorities_backwards", {"--priorities=9-1"}, "--priorities: \"9-1\" runs backwards (LOW is above HIGH)"},
    {"priorities_negative", {"-p", "-1-5"}, "--priorities: \"-1\" is not a whole number from 0 to 2147483647"},
    {"load_zero", {"--load=0"}, "--load: \"0\" is not a number above 0 and at most 2147483647, as 3 or 2.5"},
    {"load_with_poisson",
     {"--load=0.5", "--arrivals=poisson:3"},
     "--load and --arrivals=poisson:3 both set the mean gap"},
    {"load_with_uniform",
     {"--arrivals=uniform:5", "--load=0.5"},
     "--load makes the arrivals Poisson, and cannot go with --arrivals=uniform:5"},
    {"load_with_zero_mean",
     {"--bursts=uniform:0-0", "-z", "--load=1"},
     "--load: the mean burst of --bursts=uniform:0-0 is 0, so no gap gives a load"},
    {"load_gap_too_large",
     {"--bursts=uniform:1000-1000", "--load=0.0000001"},
     "--load: the mean gap, the mean burst / R, is not above 0 and at most 2147483647"},
    // The clock passes 2147483647 long before process 99 with this seed.
    {"clock_passes",
     {"-s", "1", "-n", "100", "--arrivals=poisson:100000000"},
     "--arrivals=poisson:100000000: process 18 would arrive after 2147483647; ask for fewer processes or a shorter "
     "gap"},
    {"clock_passes_with_load",
     {"-s", "1", "-n", "100", "--load=0.01", "--bursts=exponential:1000000"},
     "--load=0.01: process 18 would arrive after 2147483647; ask for fewer processes or a shorter gap"},
    {"unknown_option", {"--colour"}, "unknown option \"--colour\""},
    {"unknown_short_option", {"-x"}, "unknown option \"-x\""},
    {"option_without_value", {"-n"}, "option \"-n\" needs a value"},
    {"operand", {"-s", "1", "extra"}, "unexpected operand \"extra\""},
    {"io_kind", {"--io=poisson:3"}, "--io: \"poisson:3\" is not uniform:LOW-HIGH, exponential:MEAN or normal:MEAN,DEV"},
    {"io_of_0", {"--io=uniform:0-3"}, "--io: I/O bursts are at least 1, and \"0-3\" starts at 0"},
    {"io_too_large",
     {"--io=exponential:58455925"},
     "--io: a burst may reach 36.74 times the mean, so the mean may be at most 58455924"},
    {"no_cpu_burst", {"--cpu-bursts=0"}, "--cpu-bursts: \"0\": a process has at least 1 CPU burst"},
    {"cpu_bursts_backwards", {"-c", "4-2"}, "--cpu-bursts: \"4-2\" runs backwards (LOW is above HIGH)"},
    {"cpu_bursts_not_a_number", {"-c", "x"}, "--cpu-bursts: \"x\" is not a whole number from 0 to 2147483647"},
    {"no_ticket", {"--tickets=0-5"}, "--tickets: \"0-5\": a process has at least 1 ticket"},
    {"nice_too_low", {"--nice=-21-3"}, "--nice: \"-21-3\": \"-21\" is not a whole number from -20 to 19"},
    {"nice_too_high", {"--nice=0-20"}, "--nice: \"0-20\": \"20\" is not a whole number from -20 to 19"},
    {"nice_not_a_range", {"--nice=3"}, "--nice: \"3\" is not a range LOW-HIGH, as -5-5"},
    {"nice_backwards", {"--nice=5--5"}, "--nice: \"5--5\" runs backwards (LOW is above HIGH)"},
    {"jobs_no_answers",
     {"--answers", "-t", "1-3"},
     "--answers writes batches for the schedulers, not the job list of --tickets=1-3"},
    {"jobs_no_zero", {"-z", "--io=uniform:1-2"}, "--allow-zero: a job list's bursts are at least 1 (--io=uniform:1-2)"},
};

void PrintTo(const refused_case& c, std::ostream* os)
{
    *os << c.name;
}

class refuses : public testing::TestWithParam<refused_case> {};

TEST_P(refuses, with_status_2_and_nothing_written)
{
    const refused_case& c = GetParam();
    const auto got = batchgen(c.arguments);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err,
              "batchgen: " + c.message +
                  "\nUsage: batchgen [--processes=N] [--seed=SEED] [--arrivals=KIND] [--bursts=KIND]\n"
                  "                [--load=R] [--priorities=LOW-HIGH] [--allow-zero] [--answers]\n"
                  "                [--io=KIND] [--cpu-bursts=N|LOW-HIGH] [--tickets=LOW-HIGH]\n"
                  "                [--nice=LOW-HIGH]\n"
                  "Try 'batchgen --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(batchgen, refuses, testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest values that pass the checks above are written.
TEST(batchgen_e2e, limits_themselves_are_accepted)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-n", "1", "--bursts=exponential:58455924"},
          {"-n", "1", "--bursts=normal:2000000000,12200000"},
          {"-n", "1", "--arrivals=poisson:2147483647"},
          {"-n", "3", "--arrivals=uniform:2147483647", "-p", "2147483647-2147483647"}}) {
        const auto got = batchgen(arguments);
        EXPECT_EQ(got.status, 0) << arguments[2] << ": " << got.err;
    }
}

TEST(batchgen_e2e, seed_from_the_clock_is_said_and_makes_the_batch_again)
{
    const auto first = batchgen({"-n", "50"});
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(first.err.starts_with("batchgen: seed ") && first.err.ends_with("\n")) << first.err;
    const std::string seed = first.err.substr(15, first.err.size() - 16);
    const auto again = batchgen({"-n", "50", "-s", seed});
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.err, "");
}

TEST(batchgen_e2e, write_error)
{
    const auto got = testing_child::run(BATCHGEN_PATH, "", {.stdout_is_full = true, .arguments = {"-s", "1"}});
    EXPECT_EQ(got.err, "batchgen: write error: No space left on device\n");
    EXPECT_EQ(got.status, 1);
}

// The arrival times of a batch too large for the memory at hand are
// refused before a byte is written.
TEST(batchgen_e2e, out_of_memory_before_any_output)
{
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizer runtime needs more address space than the limit leaves";
#endif
    if (std::getenv("TEST_WRAPPER") != nullptr)
        GTEST_SKIP() << "a wrapper such as valgrind runs the program in an address space of its own";
    const auto got = testing_child::run(BATCHGEN_PATH, "",
                                        {.address_space = 256UL << 20, .arguments = {"-s", "1", "-n", "2147483647"}});
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "batchgen: out of memory\n");
    EXPECT_EQ(got.status, 1);
}

// --answers: the sheet, the batch with priorities as a table, then under a
// heading each scheduler's own report of the batch, pairs or triples as it
// reads them, byte for byte.
TEST(batchgen_answers, the_key_is_each_schedulers_report)
{
    // Each plan with its priorities, those of the sheet when none is asked.
    const std::vector<std::pair<std::vector<std::string>, std::string>> plans = {
        {{"-s", "7", "-n", "4"}, ""},
        {{"-s", "3", "-n", "12", "--bursts=exponential:4", "--load=0.9"}, "0-9"},
        {{"-s", "5", "-n", "1", "--arrivals=uniform:20"}, ""},
        {{"-s", "1", "-n", "0"}, ""},
    };
    struct run_of {
        const char* heading;
        const char* path;
        std::vector<std::string> arguments;
        bool priorities;
    };
    const std::vector<run_of> runs = {
        {"fcfs", FCFS_PATH, {}, false},        {"sjf", SJF_PATH, {}, false},
        {"srtf", SRTF_PATH, {}, false},        {"roundrobin --quantum=4", ROUNDROBIN_PATH, {"--quantum=4"}, false},
        {"priority", PRIORITY_PATH, {}, true}, {"priority --preemptive", PRIORITY_PATH, {"--preemptive"}, true},
    };
    for (const auto& [plan, priorities] : plans) {
        const std::string where = plan[1] + " " + plan[3];
        std::vector<std::string> with = plan;
        with.insert(with.end(), {"-p", priorities.empty() ? "1-5" : priorities});
        const std::string pairs = batchgen(plan).out;
        const std::string triples = batchgen(with).out;
        const std::vector<line> rows = read_batch(triples, true);
        const std::size_t n = rows.size();
        std::string expected = "==> exercise <==\n" + std::to_string(n) + (n == 1 ? " process" : " processes") +
            "; the lower PR, the better the priority.\n"
            "Schedule them by fcfs, sjf, srtf, roundrobin with a quantum of 4, and\n"
            "priority without preemption and with it. Give each process's ET, TAT\n"
            "and WT, and their averages.\n"
            "ID\tAT\tBT\tPR\n";
        for (std::size_t i = 0; i < n; ++i)
            expected += std::to_string(i) + "\t" + std::to_string(rows[i].at) + "\t" + std::to_string(rows[i].bt) +
                "\t" + std::to_string(*rows[i].pr) + "\n";
        for (const run_of& r : runs) {
            const auto report = testing_child::run(r.path, r.priorities ? triples : pairs, {.arguments = r.arguments});
            ASSERT_EQ(report.status, 0) << where << ": " << r.heading << ": " << report.err;
            expected += std::string("\n==> ") + r.heading + " <==\n" + report.out;
        }
        std::vector<std::string> asked = plan;
        asked.emplace_back("--answers");
        if (!priorities.empty())
            asked.insert(asked.end(), {"-p", priorities});
        const auto got = batchgen(asked);
        EXPECT_EQ(got.out, expected) << where;
        EXPECT_EQ(got.err, "") << where;
        EXPECT_EQ(got.status, 0) << where;
    }
}

// The schedulers are those beside batchgen: one missing, or one that fails,
// is named, and nothing is written.
TEST(batchgen_answers, a_scheduler_that_cannot_answer_is_named)
{
    char name[] = "/tmp/batchgen_answers_XXXXXX";
    const std::string folder = mkdtemp(name);
    std::filesystem::copy_file(BATCHGEN_PATH, folder + "/batchgen");
    const std::string alone = folder + "/batchgen";
    const auto missing = testing_child::run(alone, "", {.arguments = {"-s", "1", "--answers"}});
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "batchgen: --answers: cannot run " + folder + "/fcfs: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
    // Stand-ins: the others copy the batch, priority fails.
    for (const char* program : {"fcfs", "sjf", "srtf", "roundrobin", "priority"}) {
        std::ofstream(folder + "/" + program)
            << (program == std::string("priority") ? "#!/bin/sh\necho 'priority: it went wrong' >&2\nexit 3\n"
                                                   : "#!/bin/sh\ncat\n");
        std::filesystem::permissions(folder + "/" + program, std::filesystem::perms::owner_all);
    }
    const auto failing = testing_child::run(alone, "", {.arguments = {"-s", "1", "--answers"}});
    EXPECT_EQ(failing.out, "");
    EXPECT_EQ(failing.err,
              "priority: it went wrong\nbatchgen: --answers: " + folder + "/priority exited with status 3\n");
    EXPECT_EQ(failing.status, 1);
    std::filesystem::remove_all(folder);
}

// A job list's line, read back: its words and numbers.
struct job_line {
    std::int64_t at = -1;
    std::vector<std::int64_t> cpu, io;
    std::optional<std::int64_t> priority, tickets, nice;
};

std::vector<job_line> job_lines(const std::string& text)
{
    std::vector<job_line> jobs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        std::int64_t n = 0;
        job_line& j = jobs.emplace_back();
        while (words >> word >> n) {
            if (word == "job")
                j.at = n;
            else if (word == "cpu" || word == "io")
                (word == "cpu" ? j.cpu : j.io).push_back(n);
            else
                (word == "priority" ? j.priority : word == "tickets" ? j.tickets : j.nice) = n;
        }
    }
    return jobs;
}

bool within(std::int64_t low, std::int64_t value, std::int64_t high)
{
    return low <= value && value <= high;
}

// schedsim reads every job list batchgen writes, with each process's
// numbers in the ranges asked for, and its arrival and first CPU burst
// those of the batch of the same seed: a job list's streams leave the
// batch's draws alone.
TEST(batchgen_jobs, schedsim_reads_every_job_list)
{
    const std::vector<std::vector<std::string>> asked = {
        {"--io=uniform:1-10", "-c", "1-5", "--tickets=1-1000", "--nice=-20-19", "-p", "0-9"},
        {"--io=exponential:3", "--bursts=exponential:0.5", "--arrivals=zero"},
        {"--io=normal:4,6", "--bursts=normal:5,5", "--load=0.9", "-c", "2-3"},
        {"--nice=-3--1", "--arrivals=poisson:2"},
    };
    for (const std::vector<std::string>& options : asked) {
        for (const char* seed : {"1", "2", "3", "18446744073709551615"}) {
            std::vector<std::string> arguments = {"-s", seed, "-n", "40"};
            arguments.insert(arguments.end(), options.begin(), options.end());
            const auto list = batchgen(arguments);
            ASSERT_EQ(list.status, 0) << options[0] << ": " << list.err;
            const auto read = testing_child::run(SCHEDSIM_PATH, list.out, {.arguments = {"-a", "rr", "-j"}});
            EXPECT_EQ(read.status, 0) << options[0] << " seed " << seed << ": " << read.err;
            EXPECT_EQ(read.err, "");
            const std::vector<job_line> jobs = job_lines(list.out);
            ASSERT_EQ(jobs.size(), 40U) << options[0];
            std::vector<std::int64_t> cpu;
            for (const job_line& j : jobs) {
                EXPECT_EQ(j.io.size() + 1, j.cpu.size());
                cpu.insert(cpu.end(), j.cpu.begin(), j.cpu.end());
                for (const std::int64_t b : j.io)
                    EXPECT_GE(b, 1);
            }
            // The CPU bursts in turn are a batch's bursts, and without --load
            // (which counts the CPU bursts a process) the arrivals are too.
            std::vector<std::string> plain = {"-s", seed, "-n", std::to_string(cpu.size())};
            bool load = false;
            for (const std::string& o : options) {
                load = load || o.starts_with("--load");
                if (o.starts_with("--bursts") || o.starts_with("--arrivals"))
                    plain.push_back(o);
            }
            const std::vector<line> batch = read_batch(batchgen(plain).out, false);
            ASSERT_EQ(batch.size(), cpu.size());
            for (std::size_t i = 0; i < cpu.size(); ++i)
                EXPECT_EQ(cpu[i], batch[i].bt) << options[0] << " seed " << seed << " burst " << i;
            plain[3] = "40";
            const std::vector<line> arrivals = read_batch(batchgen(plain).out, false);
            for (std::size_t i = 0; i < jobs.size() && !load; ++i)
                EXPECT_EQ(jobs[i].at, arrivals[i].at) << options[0] << " seed " << seed << " process " << i;
        }
    }
    // The ranges of the first plan.
    for (const job_line& j : job_lines(batchgen({"-s", "5", "-n", "400", "--io=uniform:1-10", "-c", "1-5",
                                                 "--tickets=1-1000", "--nice=-20-19", "-p", "0-9"})
                                           .out)) {
        EXPECT_TRUE(within(1, static_cast<std::int64_t>(j.cpu.size()), 5));
        for (const std::int64_t b : j.io)
            EXPECT_TRUE(within(1, b, 10)) << b;
        EXPECT_TRUE(j.priority && within(0, *j.priority, 9));
        EXPECT_TRUE(j.tickets && within(1, *j.tickets, 1000));
        EXPECT_TRUE(j.nice && within(-20, *j.nice, 19));
    }
}

// The ends of each range are drawn: a uniform draw that missed one end
// would show over 400 processes.
TEST(batchgen_jobs, every_value_of_a_range_is_drawn)
{
    const std::vector<job_line> jobs =
        job_lines(batchgen({"-s", "11", "-n", "400", "-c", "1-3", "--tickets=1-3", "--nice=-20--18"}).out);
    std::vector<int> counts(3), tickets(3), nice(3);
    for (const job_line& j : jobs) {
        ++counts.at(j.cpu.size() - 1);
        ++tickets.at(static_cast<std::size_t>(*j.tickets - 1));
        ++nice.at(static_cast<std::size_t>(*j.nice + 20));
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GT(counts[i], 80) << i;
        EXPECT_GT(tickets[i], 80) << i;
        EXPECT_GT(nice[i], 80) << i;
    }
}

TEST(batchgen_e2e, help_and_version)
{
    const auto help = batchgen({"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: batchgen [--processes=N] [--seed=SEED]")) << help.out;
    EXPECT_EQ(help.status, 0);
    const auto version = batchgen({"--version"});
    EXPECT_TRUE(version.out.starts_with("batchgen (schedsim) ")) << version.out;
    EXPECT_EQ(version.status, 0);
}

} // namespace
