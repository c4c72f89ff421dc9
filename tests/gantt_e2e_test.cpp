// gantt run as built on the reports that fcfs and sjf write: the charts
// byte for byte, the SVG checked by an XML parser and rendered, the command
// line, and a million processes in bounded output.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gantt/svg_chart.h"
#include "tests/child.h"

namespace {

std::string report(const char* scheduler, const std::string& batch)
{
    const auto got = testing_child::run(scheduler, batch);
    EXPECT_EQ(got.status, 0) << got.err;
    return got.out;
}

testing_child::outcome gantt(const std::string& input, std::vector<std::string> arguments)
{
    return testing_child::run(GANTT_PATH, input, {.arguments = std::move(arguments)});
}

// A scratch directory, removed with what it holds.
struct scratch {
    std::string path;
    scratch()
    {
        char name[] = "/tmp/gantt_test_XXXXXX";
        path = mkdtemp(name);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name, const std::string& text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
        return path + "/" + name;
    }
};

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const std::string readme_batch = "4\n0 8\n1 4\n2 9\n3 5\n";

// The figures of a report without slices, where the response is the wait
// and the processor passes from each process that takes time to the next.
std::string figures(const std::string& processes, const std::string& makespan, const std::string& busy,
                    const std::string& idle, const std::string& utilisation, const std::string& throughput,
                    const std::string& turnaround, const std::string& waiting, const std::string& longest,
                    const std::string& switches)
{
    return "  processes           " + processes + "\n  makespan            " + makespan + "\n  busy                " +
        busy + "\n  idle                " + idle + "\n  CPU utilisation     " + utilisation +
        "\n  throughput          " + throughput + "\n  average turnaround  " + turnaround + "\n  average waiting     " +
        waiting + "\n  longest wait        " + longest + "\n  average response    " + waiting +
        "\n  longest response    " + longest + "\n  context switches    " + switches + "\n";
}

struct chart_case {
    const char* name;
    const char* scheduler;
    std::string batch;
    std::string chart; // at 60 columns, the report on stdin
};

const std::vector<chart_case> charts = {
    {"readme_fcfs", FCFS_PATH, readme_batch,
     "stdin\n"
     "|P0               |P1      |P2                 |P3        |\n"
     "0                 8        12                  21         26\n" +
         figures("4", "26", "26", "0", "100%", "0.153846 processes per time unit", "15.25", "8.75", "18 (P3)", "3")},
    {"readme_sjf", SJF_PATH, readme_batch,
     "stdin\n"
     "|P0               |P1      |P3        |P2                 |\n"
     "0                 8        12         17                  26\n" +
         figures("4", "26", "26", "0", "100%", "0.153846 processes per time unit", "14.25", "7.75", "15 (P2)", "3")},
    {"idle_at_the_start_and_between", FCFS_PATH, "2\n3 2\n8 1\n",
     "stdin\n"
     "|idle              |P0          |idle              |P1   |\n"
     "0                  3            5                  8     9\n" +
         figures("2", "9", "3", "6", "33.33%", "0.222222 processes per time unit", "1.5", "0", "0 (P0)", "1")},
    {"equal_bursts_in_input_order", SJF_PATH, "3\n0 2\n0 2\n0 1\n",
     "stdin\n"
     "|P2         |P0                    |P1                    |\n"
     "0           1                      3                      5\n" +
         figures("3", "5", "5", "0", "100%", "0.6 processes per time unit", "3", "1.33333", "3 (P1)", "2")},
    {"a_zero_burst_at_its_instant", FCFS_PATH, "2\n0 4\n1 0\n",
     "stdin\n"
     "|P0                                                     |P1|\n"
     "0                                                       4  4\n" +
         figures("2", "4", "4", "0", "100%", "0.5 processes per time unit", "3.5", "1.5", "3 (P1)", "0")},
    {"one_process", SJF_PATH, "1\n4 7\n",
     "stdin\n"
     "|idle                |P0                                  |\n"
     "0                    4                                    11\n" +
         figures("1", "11", "7", "4", "63.64%", "0.0909091 processes per time unit", "7", "0", "0 (P0)", "0")},
    {"an_empty_batch", FCFS_PATH, "0\n",
     "stdin\n(no processes)\n" + figures("0", "0", "0", "0", "-", "-", "-", "-", "-", "0")},
};

TEST(gantt_e2e, text_charts_of_real_reports)
{
    for (const chart_case& c : charts) {
        const auto got = gantt(report(c.scheduler, c.batch), {"--width", "60"});
        EXPECT_EQ(got.out, c.chart) << c.name;
        EXPECT_EQ(got.status, 0) << c.name;
        EXPECT_EQ(got.err, "") << c.name;
    }
}

TEST(gantt_e2e, two_reports_on_one_scale_compared)
{
    const scratch dir;
    const std::string batch = "3\n0 6\n1 3\n2 1\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    const auto got =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-w", "50", "fcfs.txt", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(
        got.out,
        "fcfs.txt\n"
        "|P0                          |P1           |P2  |\n"
        "0                            6             9    10\n" +
            figures("3", "10", "10", "0", "100%", "0.3 processes per time unit", "7.33333", "4", "7 (P2)", "2") +
            "\nsjf.txt\n"
            "|P0                          |P2  |P1           |\n"
            "0                            6    7             10\n" +
            figures("3", "10", "10", "0", "100%", "0.3 processes per time unit", "6.66667", "3.33333", "6 (P1)", "2") +
            // The table is wider than 50 columns: turned, a figure a row.
            "\ncomparison (* marks the best of each row)\n"
            "figure     fcfs.txt  sjf.txt\n"
            "processes  3         3\n"
            "makespan   10*       10*\n"
            "busy       10        10\n"
            "idle       0*        0*\n"
            "util       100%*     100%*\n"
            "thruput    0.3*      0.3*\n"
            "avg TAT    7.33333   6.66667*\n"
            "avg WT     4         3.33333*\n"
            "max WT     7 (P2)    6 (P1)*\n"
            "avg RT     4         3.33333*\n"
            "max RT     7 (P2)    6 (P1)*\n"
            "switches   2*        2*\n");
    EXPECT_EQ(got.status, 0) << got.err;
}

TEST(gantt_e2e, refusals_leave_stdout_empty)
{
    const scratch dir;
    const std::string good = dir.file("good.txt", report(FCFS_PATH, readme_batch));
    const std::string bad = dir.file("bad.txt", report(FCFS_PATH, readme_batch) + "more\n");
    struct refusal {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string err;
    };
    const std::string usage =
        "Usage: gantt [--svg | --html] [--width N] [FILE]...\nTry 'gantt --help' for more information.\n";
    const std::vector<refusal> refusals = {
        {{good, bad}, "", 1, "gantt: " + bad + ":8: \"more\" follows the averages line\n"},
        {{}, "", 1, "gantt: stdin:1: the header line is missing (end of input)\n"},
        {{"-"}, "hello\n", 1, "gantt: stdin:1: \"hello\" is not the header line\n"},
        {{dir.path + "/none.txt"}, "", 1, "gantt: " + dir.path + "/none.txt: No such file or directory\n"},
        {{dir.path}, "", 1, "gantt: " + dir.path + ": Is a directory\n"},
        {{"--frobnicate"}, "", 2, "gantt: unknown option \"--frobnicate\"\n" + usage},
        {{"--width"}, "", 2, "gantt: option \"--width\" needs a value\n" + usage},
        {{"--width", "19"}, "", 2, "gantt: --width: \"19\" is not a number from 20 to 1000\n" + usage},
        {{"--width=wide"}, "", 2, "gantt: --width: \"wide\" is not a number from 20 to 1000\n" + usage},
        // With --svg, before or after it, the width is the chart's in pixels.
        {{"--svg", "--width", "150"},
         "",
         2,
         "gantt: --width: \"150\" is not a number from 200 to 10000 (pixels, with --svg)\n" + usage},
        {{"--width", "15000", "--svg"},
         "",
         2,
         "gantt: --width: \"15000\" is not a number from 200 to 10000 (pixels, with --svg)\n" + usage},
        // An unknown option inside a cluster is named by its letter.
        {{"-xs"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--width", "30", "-xs"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--svg", "-sx"}, "", 2, "gantt: unknown option \"-x\"\n" + usage},
        {{"--svg=yes"}, "", 2, "gantt: option \"--svg\" takes no value\n" + usage},
    };
    for (const refusal& r : refusals) {
        const auto got = gantt(r.input, r.arguments);
        EXPECT_EQ(got.out, "") << r.err;
        EXPECT_EQ(got.status, r.status) << r.err;
        EXPECT_EQ(got.err, r.err);
    }
}

TEST(gantt_e2e, help_and_version)
{
    const auto help = gantt("", {"--help"});
    EXPECT_TRUE(help.out.starts_with("Usage: gantt [--svg | --html] [--width N] [FILE]...\n")) << help.out;
    EXPECT_EQ(help.status, 0);
    const auto version = gantt("", {"--version"});
    EXPECT_TRUE(version.out.starts_with("gantt (schedsim) ")) << version.out;
    EXPECT_EQ(version.status, 0);
}

TEST(gantt_e2e, failed_write_is_reported)
{
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"--help"}, {"--version"}}) {
        const auto got = testing_child::run(GANTT_PATH, report(FCFS_PATH, readme_batch),
                                            {.stdout_is_full = true, .arguments = arguments});
        EXPECT_EQ(got.status, 1) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_EQ(got.err, "gantt: write error: No space left on device\n");
    }
}

// A file's name reaches the terminal printable everywhere: in the chart's
// title, in the comparison's rows and in a diagnostic.
TEST(gantt_e2e, file_names_reach_the_terminal_printable)
{
    const scratch dir;
    const std::string name = "a\nb\x1b[7m.txt";
    dir.file(name, report(FCFS_PATH, readme_batch));
    // Wide enough for the whole comparison, a report a row.
    const auto charted =
        testing_child::run(GANTT_PATH, "", {.arguments = {"-w", "200", name, name}, .directory = dir.path});
    EXPECT_EQ(charted.status, 0) << charted.err;
    EXPECT_EQ(charted.out.find('\x1b'), std::string::npos) << charted.out;
    EXPECT_NE(charted.out.find("\na\\x0ab\\x1b[7m.txt\n|P0"), std::string::npos) << charted.out;
    EXPECT_NE(charted.out.find("\na\\x0ab\\x1b[7m.txt  4 "), std::string::npos) << charted.out;
    dir.file("bad" + name, "x\n");
    const auto refused = testing_child::run(GANTT_PATH, "", {.arguments = {"bad" + name}, .directory = dir.path});
    EXPECT_EQ(refused.err, "gantt: bada\\x0ab\\x1b[7m.txt:1: \"x\" is not the header line\n");
    const auto missing = testing_child::run(GANTT_PATH, "", {.arguments = {"no" + name}, .directory = dir.path});
    EXPECT_EQ(missing.err, "gantt: noa\\x0ab\\x1b[7m.txt: No such file or directory\n");
}

// A P6 image as rsvg-convert and pngtopnm make it.
struct image {
    int width = 0;
    int height = 0;
    std::string pixels;
    std::array<int, 3> at(double x, double y) const
    {
        const std::size_t i =
            3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
                static_cast<unsigned char>(pixels[i + 2])};
    }
};

image read_ppm(const std::string& path)
{
    std::istringstream in(read_file(path));
    std::string magic;
    int depth = 0;
    image result;
    in >> magic >> result.width >> result.height >> depth;
    in.get();
    result.pixels.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(result.pixels.size(),
              3U * static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    return result;
}

std::array<int, 3> rgb(const std::string& hex)
{
    return {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
            std::stoi(hex.substr(5, 2), nullptr, 16)};
}

bool near(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 3)
            return false;
    return true;
}

bool grey(const std::array<int, 3>& c)
{
    return c[0] == c[1] && c[1] == c[2] && c[0] > 100 && c[0] < 250;
}

// Idle from 0 to 10, P0 from 10 to 20, idle to 30, P1 from 30 to 40: on a
// shared scale of 40 units across 960 pixels.
TEST(gantt_e2e, svg_is_well_formed_and_renders_bars_and_idle_stretches)
{
    const scratch dir;
    const std::string svg = dir.file("chart.svg", gantt(report(SJF_PATH, "2\n10 10\n30 10\n"), {"--svg"}).out);
    ASSERT_EQ(std::system(("xmllint --noout " + svg).c_str()), 0);
    const std::string ppm = dir.path + "/chart.ppm";
    ASSERT_EQ(std::system(("rsvg-convert " + svg + " | pngtopnm > " + ppm).c_str()), 0);
    const image picture = read_ppm(ppm);
    using namespace gantt::svg_layout;
    const double y = bar_top(0) + 3; // above the labels
    const auto x = [](double t) { return plot_left + t * plot_width / 40; };
    EXPECT_TRUE(near(picture.at(x(15), y), rgb(gantt::process_colour(0))));
    EXPECT_TRUE(near(picture.at(x(35), y), rgb(gantt::process_colour(1))));
    for (const double t : {2.0, 5.0, 22.0, 27.0})
        EXPECT_TRUE(grey(picture.at(x(t), y))) << "idle at " << t;
    EXPECT_NE(gantt::process_colour(0), gantt::process_colour(1));
}

// The batch of the benchmark's kind: a million processes.
std::string million_batch()
{
    std::string batch = "1000000\n";
    unsigned state = 1;
    for (int i = 0; i < 1'000'000; ++i) {
        state = state * 1103515245U + 12345U;
        batch += std::to_string(state % 50'000'000) + " " + std::to_string(1 + (state >> 8) % 100) + "\n";
    }
    return batch;
}

TEST(gantt_e2e, a_million_processes_give_bounded_output)
{
    const std::string big = report(SJF_PATH, million_batch());
    const auto text = gantt(big, {"--width", "100"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_LT(text.out.size(), 2000U) << text.out;
    EXPECT_NE(text.out.find("overview of 1000000 processes"), std::string::npos) << text.out;
    for (std::istringstream lines(text.out); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        // Columns, a character each: the waits' blocks take three bytes.
        EXPECT_LE(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xc0) != 0x80; }), 100) << line;
    }
    // The page says it shows the overview and the figures only, and
    // stays small: no table, no data, no script.
    const auto page = gantt(big, {"--html"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_LE(page.out.size(), 2'000'000U);
    EXPECT_NE(page.out.find("This page shows the overview and the figures only: stepping through time and the "
                            "tables are for reports of at most 10000 processes, and a report here has more (1000000)."),
              std::string::npos);
    EXPECT_EQ(page.out.find("<script"), std::string::npos);
    EXPECT_EQ(page.out.find("<table"), std::string::npos);
    const auto svg = gantt(big, {"--svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    std::size_t elements = 0;
    for (std::size_t at = svg.out.find('<'); at != std::string::npos; at = svg.out.find('<', at + 1))
        ++elements;
    EXPECT_LT(elements, 8000U);
}

// A million processes in pairs that take turns of one time unit, three
// each: three million slices, charted as an overview of the width's size.
TEST(gantt_e2e, a_million_processes_in_three_million_slices)
{
    std::string rows;
    std::string slices;
    for (int k = 0; k < 500'000; ++k) {
        const std::string first = std::to_string(2 * k);
        const std::string second = std::to_string(2 * k + 1);
        const int t = 6 * k;
        rows += first + "\t" + std::to_string(t) + "\t3\t" + std::to_string(t + 5) + "\t5\t2\n";
        rows += second + "\t" + std::to_string(t) + "\t3\t" + std::to_string(t + 6) + "\t6\t3\n";
        for (int j = 0; j < 3; ++j) {
            slices += first + "\t" + std::to_string(t + 2 * j) + "\t" + std::to_string(t + 2 * j + 1) + "\n";
            slices += second + "\t" + std::to_string(t + 2 * j + 1) + "\t" + std::to_string(t + 2 * j + 2) + "\n";
        }
    }
    const std::string big =
        "ID\tAT\tBT\tET\tTAT\tWT\n" + rows + "avg:\t\t\t\t5.5\t2.5\nslices:\nID\tSTART\tEND\n" + slices;
    const auto text = gantt(big, {"--width", "100"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_LT(text.out.size(), 2000U) << text.out;
    EXPECT_NE(text.out.find("overview of 1000000 processes, a column to every 50000 time units\n|" +
                            std::string(60, '#') + "|\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  average response    0.5\n  longest response    1 (P1)\n  context switches    2999999\n"),
              std::string::npos)
        << text.out;
    const auto svg = gantt(big, {"--svg"});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_LT(svg.out.size(), 10000U);
}

// Golden outputs: the charts of the pictures a person reads, byte for
// byte, in tests/golden. GANTT_UPDATE_GOLDEN=1 writes them anew, to be
// looked at before they are committed.
void expect_golden(const std::string& got, const std::string& name)
{
    const std::string path = std::string(SOURCE_DIR) + "/tests/golden/" + name;
    if (const char* update = std::getenv("GANTT_UPDATE_GOLDEN"); update != nullptr && *update == '1')
        std::ofstream(path, std::ios::binary) << got;
    EXPECT_EQ(got, read_file(path)) << "against " << path;
}

// The benchmark's kind of batch, a million processes, as fcfs and sjf
// schedule it: the overviews, the waits (sjf's longest far past fcfs's)
// and the comparison, at two widths; the output's size depends on the
// width only.
TEST(gantt_golden, a_million_processes_under_fcfs_and_sjf)
{
    const scratch dir;
    const std::string batch = million_batch();
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    for (const char* width : {"40", "80"}) {
        const auto got = testing_child::run(
            GANTT_PATH, "", {.arguments = {"--width", width, "fcfs.txt", "sjf.txt"}, .directory = dir.path});
        EXPECT_EQ(got.status, 0) << got.err;
        expect_golden(got.out, std::string("million-fcfs-sjf-w") + width + ".txt");
    }
}

// A small batch with idle time, as a picture: the boundaries' times, the
// labels' colours, the legend of idle time only, and the comparison.
TEST(gantt_golden, a_small_batch_as_a_picture)
{
    const scratch dir;
    const std::string batch = "8\n0 3\n1 2\n2 4\n3 1\n20 6\n21 1\n22 5\n23 2\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    const auto got =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", "fcfs.txt", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(got.status, 0) << got.err;
    expect_golden(got.out, "small-fcfs-sjf.svg");
}

// Two thousand processes, as a picture: the merged lanes, their legend,
// and the waits on a shared axis with the longest marked.
TEST(gantt_golden, a_big_batch_as_a_picture)
{
    std::string batch = "2000\n";
    unsigned state = 3;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245U + 12345U;
        batch += std::to_string(state % 12'000) + " " + std::to_string(1 + (state >> 8) % 12) + "\n";
    }
    const scratch dir;
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    dir.file("sjf.txt", report(SJF_PATH, batch));
    const auto got = testing_child::run(
        GANTT_PATH, "", {.arguments = {"--svg", "--width", "300", "fcfs.txt", "sjf.txt"}, .directory = dir.path});
    EXPECT_EQ(got.status, 0) << got.err;
    expect_golden(got.out, "big-fcfs-sjf-w300.svg");
}

// The errors of xmllint's HTML parser on `path`. The parser knows HTML 4
// only, so an element of HTML5's or SVG's is "invalid" to it, and those
// are left out; any other error, a tag closed out of turn or a bad entity,
// is kept.
std::vector<std::string> html_errors(const std::string& path)
{
    static const std::set<std::string> newer = {"main",  "section", "aside", "output", "svg",    "g",
                                                "rect",  "line",    "text",  "tspan",  "defs",   "pattern",
                                                "title", "style",   "nav",   "header", "footer", "figure"};
    const std::string errors = path + ".errors";
    std::vector<std::string> kept;
    if (std::system(("xmllint --html --noout " + path + " 2> " + errors).c_str()) != 0)
        kept.emplace_back("xmllint failed on " + path);
    std::istringstream lines(read_file(errors));
    const std::regex newer_tag("HTML parser error : Tag ([a-z]+) invalid");
    for (std::string line; std::getline(lines, line);) {
        if (line.find("error") == std::string::npos)
            continue;
        std::smatch tag;
        if (!std::regex_search(line, tag, newer_tag) || newer.count(tag[1]) == 0)
            kept.push_back(line);
    }
    return kept;
}

// A small page, byte for byte: round robin beside FCFS, with idle time,
// under a name that HTML must escape.
// It parses as HTML, and its chart is the SVG chart of the same reports,
// named for the page.
TEST(gantt_golden, a_small_page)
{
    const scratch dir;
    const std::string batch = "5\n0 5\n1 3\n2 1\n3 4\n16 2\n";
    dir.file("fcfs.txt", report(FCFS_PATH, batch));
    const auto rr = testing_child::run(ROUNDROBIN_PATH, batch, {.arguments = {"-q", "2"}});
    ASSERT_EQ(rr.status, 0) << rr.err;
    dir.file("rr&q2.txt", rr.out);
    const auto page =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--html", "fcfs.txt", "rr&q2.txt"}, .directory = dir.path});
    EXPECT_EQ(page.status, 0) << page.err;
    expect_golden(page.out, "small-fcfs-roundrobin.html");
    const std::vector<std::string> errors = html_errors(dir.file("page.html", page.out));
    EXPECT_TRUE(errors.empty()) << errors.front();

    const auto svg =
        testing_child::run(GANTT_PATH, "", {.arguments = {"--svg", "fcfs.txt", "rr&q2.txt"}, .directory = dir.path});
    ASSERT_EQ(svg.status, 0) << svg.err;
    std::string chart = page.out.substr(page.out.find("<svg"));
    chart = chart.substr(0, chart.find("</svg>") + 6);
    const std::string named = " role=\"img\" aria-label=\"Gantt chart of the schedules\"";
    ASSERT_NE(chart.find(named), std::string::npos);
    chart.erase(chart.find(named), named.size());
    EXPECT_EQ(svg.out.substr(svg.out.find("<svg")), chart + "\n");
}

// The check keeps what a browser would mend in silence, and only that.
TEST(gantt_e2e, html_errors_are_caught)
{
    const scratch dir;
    const std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>t</title></head>"
                             "<body><section><svg><rect/></svg><p>a &amp b</div></section></body></html>\n";
    const std::vector<std::string> errors = html_errors(dir.file("page.html", page));
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_NE(errors[0].find("htmlParseEntityRef"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Unexpected end tag : div"), std::string::npos) << errors[1];
}

// --html with --svg, or with a width out of its range, is a usage error.
TEST(gantt_e2e, html_usage_errors)
{
    const auto both = gantt("", {"--svg", "--html"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err.substr(0, both.err.find('\n')), "gantt: --svg and --html: choose one");
    const auto narrow = gantt("", {"--html", "--width", "100"});
    EXPECT_EQ(narrow.status, 2);
    EXPECT_EQ(narrow.err.substr(0, narrow.err.find('\n')),
              "gantt: --width: \"100\" is not a number from 200 to 10000 (pixels, with --html)");
}

} // namespace
