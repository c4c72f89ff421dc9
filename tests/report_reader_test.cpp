// The report reader's records and the slices it keeps: each process's
// record is its row as read, in id order, for either table shape, with
// slices or without; and a reading that keeps every slice merges none.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "report_reader/report.h"

namespace {

// The rows of a report's table read apart from the reader: the lines from
// the header's to the averages line, split at their tabs, PR 0 when the
// table has none.
std::vector<std::array<std::int32_t, 7>> rows_of(const std::string& text)
{
    std::vector<std::array<std::int32_t, 7>> rows;
    std::istringstream lines(text);
    std::string line;
    bool priorities = false;
    while (std::getline(lines, line) && !line.starts_with("ID"))
        ;
    priorities = line.find("PR") != std::string::npos;
    while (std::getline(lines, line) && !line.starts_with("avg:")) {
        std::istringstream fields(line);
        std::vector<std::int32_t> v;
        for (std::int32_t value = 0; fields >> value;)
            v.push_back(value);
        if (!priorities)
            v.insert(v.begin() + 3, 0);
        rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return rows;
}

struct record_case {
    const char* name;
    std::string text;
};

void PrintTo(const record_case& c, std::ostream* os)
{
    *os << c.name;
}

// Real reports of small batches: rows whose order of completion is not
// their id order, a PR column of distinct priorities, slices or none.
const std::vector<record_case> record_cases = {
    {"sjf",
     "Number of processes: Arrival time and Burst time:\nID\tAT\tBT\tET\tTAT\tWT\n"
     "0\t0\t2\t2\t2\t0\n1\t2\t4\t8\t6\t2\n2\t2\t2\t4\t2\t0\n3\t4\t7\t15\t11\t4\n"
     "avg:\t\t\t\t5.25\t1.5\n"},
    {"roundrobin",
     "Number of processes: Arrival time and Burst time:\nID\tAT\tBT\tET\tTAT\tWT\n"
     "0\t0\t2\t2\t2\t0\n1\t2\t4\t10\t8\t4\n2\t2\t2\t6\t4\t2\n3\t4\t7\t15\t11\t4\n"
     "avg:\t\t\t\t6.25\t2.5\nslices:\nID\tSTART\tEND\n"
     "0\t0\t2\n1\t2\t4\n2\t4\t6\n3\t6\t8\n1\t8\t10\n3\t10\t15\n"},
    {"priority",
     "Number of processes: Arrival time, Burst time and Priority:\nID\tAT\tBT\tPR\tET\tTAT\tWT\n"
     "0\t2\t5\t5\t7\t5\t0\n1\t4\t5\t2\t12\t8\t3\n2\t10\t7\t4\t23\t13\t6\n3\t10\t4\t0\t16\t6\t2\n"
     "avg:\t\t\t\t\t8\t2.75\n"},
    {"priority_preemptive",
     "Number of processes: Arrival time, Burst time and Priority:\nID\tAT\tBT\tPR\tET\tTAT\tWT\n"
     "0\t2\t5\t5\t23\t21\t16\n1\t4\t5\t2\t9\t5\t0\n2\t10\t7\t4\t21\t11\t4\n3\t10\t4\t0\t14\t4\t0\n"
     "avg:\t\t\t\t\t10.25\t5\nslices:\nID\tSTART\tEND\n"
     "0\t2\t4\n1\t4\t9\n0\t9\t10\n3\t10\t14\n2\t14\t21\n0\t21\t23\n"},
};

class report_records : public testing::TestWithParam<record_case> {};

TEST_P(report_records, are_the_rows_in_id_order)
{
    const std::vector<std::array<std::int32_t, 7>> rows = rows_of(GetParam().text);
    for (const auto kept : {report_reader::slices_kept::for_a_chart, report_reader::slices_kept::every}) {
        const report_reader::report r = report_reader::read_report(GetParam().text, "t", kept);
        ASSERT_EQ(r.processes.size(), rows.size());
        for (std::size_t id = 0; id < rows.size(); ++id) {
            const report_reader::process& p = r.processes[id];
            EXPECT_EQ((std::array{static_cast<std::int32_t>(id), p.at, p.bt, p.pr, p.et, p.tat(), p.wt()}), rows[id])
                << "P" << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(reports, report_records, testing::ValuesIn(record_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the slices a chart could draw one by one, a reading for a chart
// merges them into busy stretches, and one that keeps every slice keeps
// them as they are, in their order.
TEST(report_slices, kept_every_one_when_asked)
{
    // P0 and P1 arrive at 0 with bursts of 3000 and take turns of 1.
    std::string text = "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t3000\t5999\t5999\t2999\n1\t0\t3000\t6000\t6000\t3000\n"
                       "avg:\t\t\t\t5999.5\t2999.5\nslices:\nID\tSTART\tEND\n";
    for (int t = 0; t < 6000; ++t)
        text += std::to_string(t % 2) + "\t" + std::to_string(t) + "\t" + std::to_string(t + 1) + "\n";
    const report_reader::report merged = report_reader::read_report(text, "t");
    EXPECT_FALSE(merged.each_process_shown);
    EXPECT_EQ(merged.runs.size(), 1U);
    const report_reader::report every = report_reader::read_report(text, "t", report_reader::slices_kept::every);
    EXPECT_TRUE(every.each_process_shown);
    ASSERT_EQ(every.runs.size(), 6000U);
    for (std::size_t t = 0; t < every.runs.size(); ++t) {
        const report_reader::run& r = every.runs[t];
        ASSERT_EQ((std::array{r.id, r.start, r.end, r.arrival}),
                  (std::array{static_cast<std::int32_t>(t % 2), static_cast<std::int32_t>(t),
                              static_cast<std::int32_t>(t + 1), 0}))
            << "slice " << t;
    }
}

// The responses are counted at each process's first slice, in the order
// of the slices; equal longest responses still go to the lowest id. P1
// arrives first and runs first, then P0, then P2, each after a wait of 1.
TEST(report_slices, the_longest_response_goes_to_the_lowest_id_of_equals)
{
    const report_reader::report r =
        report_reader::read_report("ID\tAT\tBT\tET\tTAT\tWT\n0\t1\t1\t3\t2\t1\n1\t0\t1\t2\t2\t1\n2\t2\t1\t4\t2\t1\n"
                                   "avg:\t\t\t\t2\t1\nslices:\nID\tSTART\tEND\n1\t1\t2\n0\t2\t3\n2\t3\t4\n",
                                   "t");
    EXPECT_EQ(r.summary.longest_response, 1);
    EXPECT_EQ(r.summary.longest_responder, 0);
    EXPECT_EQ(r.summary.average_response, 1);
}

} // namespace
