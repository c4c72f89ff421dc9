// schedsim's extended reports through gantt and schedcheck, all as built:
// schedsim runs a job list or a batch on several processors with a switch
// cost, and what gantt draws of its report, and schedcheck marks against
// it, is compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/child.h"

namespace {

// Three jobs, two with an I/O burst between two CPU bursts.
const std::string jobs = "job 0  cpu 4 io 3 cpu 2  priority 0\n"
                         "job 1  cpu 3 io 5 cpu 1  priority 2\n"
                         "job 2  cpu 2  priority 1\n";

const std::string batch = "4\n0 8\n1 4\n2 9\n3 5\n";

// schedsim's report of `input` with `arguments`, which it must accept.
std::string report_of(const std::string& input, const std::vector<std::string>& arguments)
{
    const auto sim = testing_child::run(SCHEDSIM_PATH, input, {.arguments = arguments});
    EXPECT_EQ(sim.status, 0) << sim.err;
    return sim.out;
}

TEST(extended_report_e2e, gantt_draws_a_lane_a_processor_the_switches_and_the_io)
{
    const std::string report = report_of(jobs, {"-a", "rr", "-q", "2", "--cpus=2", "--switch=1", "-j"});
    const auto chart = testing_child::run(GANTT_PATH, report, {.arguments = {"-w", "60"}});
    EXPECT_EQ(chart.status, 0);
    EXPECT_EQ(chart.err, "");
    EXPECT_EQ(chart.out,
              "stdin\n"
              "CPU 0\n"
              "|P0     |~  |P2     |~  |P1 |idle   |~  |P0     |~  |P1 |\n"
              "0       2   3       5   6   7       9   10      12  13  14\n"
              "CPU 1\n"
              "|idle|P1     |~  |P0     |\n"
              "0    1       3   4       6\n"
              "I/O: P0 6-9, P1 7-12\n"
              "  processes           3\n"
              "  makespan            14\n"
              "  busy                12\n"
              "  idle                11\n"
              "  CPU utilisation     42.86%\n"
              "  throughput          0.214286 processes per time unit\n"
              "  average turnaround  9.33333\n"
              "  average waiting     2.66667\n"
              "  longest wait        4 (P1)\n"
              "  average response    0.333333\n"
              "  longest response    1 (P2)\n"
              "  context switches    5\n"
              "  switching           5\n"
              "  CPU 0 utilisation   57.14%\n"
              "  CPU 1 utilisation   28.57%\n");
}

TEST(extended_report_e2e, gantt_draws_a_batch_on_two_processors_beside_one)
{
    const std::string two = report_of(batch, {"-a", "sjf", "--cpus=2"});
    const std::string one = report_of(batch, {"-a", "sjf"});
    const auto chart = testing_child::run(GANTT_PATH, two, {.arguments = {"-", "-w", "80"}});
    EXPECT_EQ(chart.out,
              "stdin\n"
              "CPU 0\n"
              "|P0                                  |P2                                      |\n"
              "0                                    8                                        17\n"
              "CPU 1\n"
              "|idle|P1               |P3                    |\n"
              "0    1                 5                      10\n"
              "  processes           4\n"
              "  makespan            17\n"
              "  busy                26\n"
              "  idle                8\n"
              "  CPU utilisation     76.47%\n"
              "  throughput          0.235294 processes per time unit\n"
              "  average turnaround  8.5\n"
              "  average waiting     2\n"
              "  longest wait        6 (P2)\n"
              "  average response    2\n"
              "  longest response    6 (P2)\n"
              "  context switches    2\n"
              "  switching           0\n"
              "  CPU 0 utilisation   100%\n"
              "  CPU 1 utilisation   52.94%\n");
    // On one processor, the schedulers' report, drawn as before.
    const auto plain = testing_child::run(GANTT_PATH, one, {.arguments = {"-w", "80"}});
    EXPECT_EQ(plain.out.substr(0, plain.out.find("  processes")),
              "stdin\n"
              "|P0                     |P1         |P3            |P2                        |\n"
              "0                       8           12             17                         26\n");
}

// Too many slices for the lanes to be drawn slice by slice: the I/O is an
// overview on the lanes' scale too, each column how many were in I/O at
// once on average, to the nearest. Five processes in I/O from 1 to 251
// and on to 255 fill the first column of 200 units 4.925 times over (985
// units, '5') and the second 1.325 times ('1'); ten from 1 to 301 and on
// to 310, 9.725 times ('+', 10 or more) and 5.275 ('5'). One of 40 units
// alone in the column from 6000 makes a fifth of it ('0').
TEST(extended_report_e2e, gantt_draws_the_io_of_a_long_schedule_as_an_overview)
{
    const std::pair<int, std::string> cases[] = {{5, "51"}, {10, "+5"}};
    for (const auto& [in_io, marks] : cases) {
        std::string many_jobs;
        for (int i = 0; i < in_io; ++i)
            many_jobs += "job 0 cpu 1 io " + std::to_string(200 + 10 * in_io) + " cpu 1\n";
        many_jobs += "job 0 cpu 5000\njob 0 cpu 5000\njob 6000 cpu 1 io 40 cpu 1\n";
        const std::string report = report_of(many_jobs, {"-a", "rr", "-q", "1", "-j"});
        const auto chart = testing_child::run(GANTT_PATH, report, {.arguments = {"--compact"}});
        EXPECT_EQ(chart.status, 0) << chart.err;
        const std::size_t io = chart.out.find("I/O\n");
        ASSERT_NE(io, std::string::npos) << chart.out;
        EXPECT_EQ(chart.out.substr(io, chart.out.find("\n\n", io) - io),
                  "I/O\n"
                  "overview of the processes in I/O, a column to every 200 time units\n"
                  "|" +
                      marks +
                      "............................0....................|\n"
                      "0         2000      4000      6000      8000      10000\n"
                      "(in I/O at once, on average: . none, 0 under a half, 1-9, + 10 or more)");
    }
}

// A row a process in the SVG's I/O lane up to 10000 processes; past that,
// a rectangle a pixel, as opaque as how many were in I/O at once there.
TEST(extended_report_e2e, gantt_svg_draws_the_io_of_many_processes_as_an_overview)
{
    for (const int processes : {10000, 10001}) {
        const auto jobs_drawn = testing_child::run(
            BATCHGEN_PATH, "",
            {.arguments = {"-n", std::to_string(processes), "-s", "1", "--io=uniform:1-9", "--cpu-bursts=2"}});
        ASSERT_EQ(jobs_drawn.status, 0) << jobs_drawn.err;
        const std::string report = report_of(jobs_drawn.out, {"-a", "fcfs", "-j"});
        const auto svg = testing_child::run(GANTT_PATH, report, {.arguments = {"--svg"}});
        ASSERT_EQ(svg.status, 0) << svg.err;
        std::size_t bursts = 0;
        std::size_t columns = 0;
        for (std::size_t at = svg.out.find("<title>"); at != std::string::npos; at = svg.out.find("<title>", at + 1)) {
            const std::string title = svg.out.substr(at, svg.out.find("</title>", at) - at);
            bursts += title.find(" I/O: ") != std::string::npos ? 1 : 0;
            columns += title.find(" in I/O at once on average") != std::string::npos ? 1 : 0;
        }
        const bool overview = processes > 10000;
        EXPECT_EQ(bursts, overview ? 0 : static_cast<std::size_t>(processes)) << processes;
        EXPECT_EQ(columns > 0 && columns <= 960, overview) << processes << ": " << columns << " columns";
        EXPECT_EQ(svg.out.find("I/O, as opaque as how many are in it at once (fully: ") != std::string::npos, overview);
        EXPECT_EQ(svg.out.find("I/O, a row a process") != std::string::npos, !overview);
    }
}

// The page's data: the lanes a processor with the I/O lane's bar after
// them, and the slices in order of their starts with their lane and kind.
TEST(extended_report_e2e, gantt_html_gives_its_script_the_lanes_and_kinds)
{
    const std::string report = report_of(jobs, {"-a", "rr", "-q", "2", "--cpus=2", "--switch=1", "-j"});
    const auto page = testing_child::run(GANTT_PATH, report, {.arguments = {"--html"}});
    EXPECT_EQ(page.status, 0) << page.err;
    const std::size_t from = page.out.find("\"reports\":[");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = page.out.find("]}]}", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.out.substr(from, to + 4 - from),
              "\"reports\":[{\"title\":\"stdin\",\"lanes\":[\"CPU 0\",\"CPU 1\"],"
              "\"bar_top\":[62.000000,172.000000,296.000000],\"io_rows\":[0,1],\"at\":[0,1,2],\"bt\":[6,4,2],\"et\":["
              "12,14,5],"
              "\"slice_fields\":[\"id\",\"start\",\"end\",\"lane\",\"kind\"],\"slices\":["
              "0,0,2,0,\"run\",1,1,3,1,\"run\",2,2,3,0,\"switch\",0,3,4,1,\"switch\",2,3,5,0,\"run\","
              "0,4,6,1,\"run\",1,5,6,0,\"switch\",1,6,7,0,\"run\",0,6,9,2,\"io\",1,7,12,2,\"io\","
              "0,9,10,0,\"switch\",0,10,12,0,\"run\",1,12,13,0,\"switch\",1,13,14,0,\"run\"],\"events\":[]}]}");
}

// schedcheck marks a table against a job list's report: WT by the
// report's rule, TAT - BT - IO - IOW, a WT that is TAT - BT told so; a
// wrong ET named by its last slice, and what follows from it.
TEST(extended_report_e2e, schedcheck_marks_against_a_job_lists_report)
{
    const std::string report = report_of(jobs, {"-a", "rr", "-q", "2", "--cpus=2", "--switch=1", "-j"});
    const std::string answers = testing::TempDir() + "extended_answers.txt";
    std::ofstream(answers) << "ID AT BT PR ET TAT WT\n0 0 6 0 12 12 6\n1 1 4 2 13 12 4\n2 2 2 1 5 3 1\navg 9.33 2.67\n";
    const auto marked = testing_child::run(SCHEDCHECK_PATH, report, {.arguments = {answers}});
    EXPECT_EQ(marked.status, 1);
    EXPECT_EQ(marked.err, "");
    EXPECT_EQ(marked.out,
              answers + ":2: P0: WT is TAT - BT - IO - IOW = 12 - 6 - 3 - 0 = 3, not 6\n" + answers +
                  ":3: P1: ET is 14, not 13: the end of its last slice, 13 to 14\n" + answers +
                  ":3: P1: TAT is 13, not 12: it follows from the wrong ET\n"
                  "20 of 23 cells right; 3 wrong, 1 of them following from an earlier wrong cell\n");
    std::ofstream(answers) << "ID AT BT PR ET TAT WT\n0 0 6 0 12 12 3\n1 1 4 2 14 13 4\n2 2 2 1 5 3 1\n";
    const auto right = testing_child::run(SCHEDCHECK_PATH, report, {.arguments = {answers}});
    EXPECT_EQ(right.status, 0);
    EXPECT_EQ(right.out, "21 of 21 cells right (no averages given)\n");
    // A batch on two processors: the schedulers' columns, marked as ever.
    const std::string two = report_of(batch, {"-a", "sjf", "--cpus=2"});
    std::ofstream(answers) << "0 0 8 8 8 0\n1 1 4 5 4 0\n2 2 9 17 15 7\n3 3 5 10 7 2\n";
    const auto batch_marked = testing_child::run(SCHEDCHECK_PATH, two, {.arguments = {answers}});
    EXPECT_EQ(batch_marked.out,
              answers + ":3: P2: WT is TAT - BT = 15 - 9 = 6, not 7\n23 of 24 cells right; 1 wrong\n");
}

} // namespace

// The SVG's I/O rows: 12 pixels each while they fit in 76, then 76 shared,
// each named at its left while it is 10 pixels tall or more (7 rows, not 8).
TEST(extended_report_e2e, gantt_svg_names_the_io_rows_while_they_are_tall_enough)
{
    for (const int processes : {2, 7, 8}) {
        std::string jobs;
        for (int i = 0; i < processes; ++i)
            jobs += "job " + std::to_string(i) + " cpu 1 io 3 cpu 1\n";
        const auto svg =
            testing_child::run(GANTT_PATH, report_of(jobs, {"-a", "fcfs", "-j"}), {.arguments = {"--svg"}});
        ASSERT_EQ(svg.status, 0) << svg.err;
        const double height = std::min(12.0, 76.0 / processes);
        std::vector<std::string> names;
        std::set<std::string> tops;
        for (std::size_t at = svg.out.find("<rect "); at != std::string::npos; at = svg.out.find("<rect ", at + 1)) {
            const std::string rect = svg.out.substr(at, svg.out.find("</rect>", at) - at);
            if (rect.find(" I/O: ") != std::string::npos)
                tops.insert(rect.substr(rect.find(" y=\"") + 4,
                                        rect.find('"', rect.find(" y=\"") + 4) - rect.find(" y=\"") - 4));
        }
        for (std::size_t at = svg.out.find("class=\"small\">P"); at != std::string::npos;
             at = svg.out.find("class=\"small\">P", at + 1))
            names.push_back(svg.out.substr(at + 14, svg.out.find('<', at) - at - 14));
        ASSERT_EQ(tops.size(), static_cast<std::size_t>(processes)) << processes;
        std::vector<double> ys;
        ys.reserve(tops.size());
        for (const std::string& y : tops)
            ys.push_back(std::stod(y));
        std::sort(ys.begin(), ys.end());
        for (std::size_t row = 1; row < ys.size(); ++row)
            EXPECT_NEAR(ys[row] - ys[row - 1], height, 0.01) << processes << " rows, row " << row;
        EXPECT_EQ(names.size(), height >= 10 ? static_cast<std::size_t>(processes) : 0) << processes;
    }
}

// An extended report's figures name each processor, so they take three
// lines or more under the last processor's lane: the lanes after it, and
// the axis, move down a line for each line past two. The I/O lane's title
// stands 30 pixels under the last line, as a lane's title does under the
// second line of the lane before; the axis, drawn first, at least 20.
TEST(extended_report_e2e, gantt_svg_makes_room_for_every_line_of_figures)
{
    const auto y_after = [](const std::string& svg, std::size_t at, const char* name) {
        const std::size_t y = svg.find(name, at) + std::strlen(name);
        return std::stod(svg.substr(y, svg.find('"', y) - y));
    };
    std::string jobs;
    for (int i = 0; i < 12; ++i)
        jobs += "job " + std::to_string(i) + " cpu 3 io 2 cpu 2\n";
    for (const auto& [cpus, io] : {std::pair{1, true}, {2, true}, {8, true}, {8, false}}) {
        const std::string list = io ? jobs : "job 0 cpu 3\njob 1 cpu 2\n";
        const auto svg = testing_child::run(
            GANTT_PATH, report_of(list, {"-a", "rr", "-q", "2", "--cpus=" + std::to_string(cpus), "-j"}),
            {.arguments = {"--svg"}});
        ASSERT_EQ(svg.status, 0) << svg.err;
        double last = 0;
        std::size_t lines = 0;
        // The lines of figures; a lane of no process says so in the same class.
        const std::string figures = "class=\"figures\">";
        for (std::size_t at = svg.out.find(figures); at != std::string::npos; at = svg.out.find(figures, at + 1)) {
            if (svg.out.compare(at + figures.size(), 1, "(") == 0)
                continue;
            last = std::max(last, y_after(svg.out, svg.out.rfind("<text ", at), " y=\""));
            ++lines;
        }
        EXPECT_EQ(lines, cpus == 8 ? 4U : 3U) << cpus << " processors";
        if (io) {
            const std::size_t title = svg.out.find(" I/O</text>");
            ASSERT_NE(title, std::string::npos) << svg.out;
            EXPECT_EQ(y_after(svg.out, svg.out.rfind("<text ", title), " y=\"") - last, 30) << cpus << " processors";
        } else {
            EXPECT_GE(y_after(svg.out, svg.out.find("<line "), " y1=\"") - last, 20) << cpus << " processors";
        }
    }
}
