// Every program with options held to the same message for the same fault
// of its command line: a FILE that cannot be opened or read, wherever the
// program takes one, an option it does not know or that lacks its value,
// and --help or --version that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/child.h"

namespace {

struct program {
    std::string name;
    std::string path;
    std::string usage; // the usage lines
    // A FILE that cannot be read, or a write that fails: the status each
    // page's EXIT STATUS gives.
    int failure_status;
    // Each way to give the program a FILE, "FILE" standing for it; none for
    // a program that reads no file.
    std::vector<std::vector<std::string>> file_places;
    // An option given without its value, as typed; empty when no option
    // takes one.
    std::string without_value;
};

// The answers and the report that schedcheck reads beside the FILE.
const std::string answers = "ID AT BT ET TAT WT\n0 0 2 2 2 0\n";
const std::string report = "Number of processes: Arrival time and Burst time:\n"
                           "ID\tAT\tBT\tET\tTAT\tWT\n0\t0\t2\t2\t2\t0\navg:\t\t\t\t2\t0\n";

const std::vector<program> programs = {
    {"srtf", SRTF_PATH, "Usage: srtf [FILE]\n", 1, {{"FILE"}}, ""},
    {"roundrobin",
     ROUNDROBIN_PATH,
     "Usage: roundrobin [-q N] [--preempted-first] [FILE]\n",
     1,
     {{"-q", "2", "FILE"}},
     "-q"},
    {"priority", PRIORITY_PATH, "Usage: priority [--preemptive] [FILE]\n", 1, {{"-p", "FILE"}}, ""},
    {"gantt",
     GANTT_PATH,
     "Usage: gantt [--svg | --html | --figures] [--width N] [--compact]\n             [--label TEXT]... [--story "
     "FILE]... [FILE]...\n",
     1,
     {{"FILE"}, {"report.txt", "FILE"}},
     "--width"},
    {"schedcheck",
     SCHEDCHECK_PATH,
     "Usage: schedcheck [--quiet] [--decimals N] ANSWERS [REPORT]\n  or:  schedcheck --class [--decimals N] REPORT "
     "ANSWERS...\n",
     2,
     {{"FILE", "report.txt"}, {"answers.txt", "FILE"}},
     ""},
    {"batchgen",
     BATCHGEN_PATH,
     "Usage: batchgen [--processes=N] [--seed=SEED] [--arrivals=KIND] [--bursts=KIND]\n"
     "                [--load=R] [--priorities=LOW-HIGH] [--allow-zero] [--answers]\n"
     "                [--io=KIND] [--cpu-bursts=N|LOW-HIGH] [--tickets=LOW-HIGH]\n"
     "                [--nice=LOW-HIGH]\n",
     1,
     {},
     "--seed"},
};

struct scratch {
    std::string path;
    scratch()
    {
        char name[] = "/tmp/command_line_test_XXXXXX";
        path = mkdtemp(name);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() { std::filesystem::remove_all(path); }
    void file(const std::string& name, const std::string& text) const
    {
        std::ofstream(path + "/" + name, std::ios::binary) << text;
    }
};

// An open file descriptor, closed on every way out.
struct descriptor {
    int fd;
    explicit descriptor(const char* path) : fd(::open(path, O_RDONLY)) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { ::close(fd); }
};

std::vector<std::string> with_file(const std::vector<std::string>& place, const std::string& file)
{
    std::vector<std::string> arguments = place;
    for (std::string& a : arguments)
        if (a == "FILE")
            a = file;
    return arguments;
}

// A FILE that cannot be opened or read is named as typed, each byte that
// is not printable as \xNN (a quote too, which only the empty name is
// written in), by every program and wherever it stands on the command line.
TEST(command_line_e2e, every_program_names_a_file_it_cannot_read_alike)
{
    struct fault {
        const char* what;
        std::string operand;
        std::string message; // after "NAME: "
    };
    const std::vector<fault> faults = {
        {"a missing file", "none.txt", "none.txt: No such file or directory"},
        {"a directory", "folder", "folder: Is a directory"},
        {"an empty name", "", "\"\": No such file or directory"},
        {"a control byte", "a\x1b[31mb.txt", "a\\x1b[31mb.txt: No such file or directory"},
        {"a newline", "a\nb.txt", "a\\x0ab.txt: No such file or directory"},
        {"a quote", "say \"hi\".txt", "say \\x22hi\\x22.txt: No such file or directory"},
        {"a read that fails", "/proc/self/mem", "/proc/self/mem: read error: Input/output error"},
        {"a read that fails, by a name with a control byte", "mem\x1b[31m",
         "mem\\x1b[31m: read error: Input/output error"},
    };
    const scratch dir;
    dir.file("answers.txt", answers);
    dir.file("report.txt", report);
    std::filesystem::create_directory(dir.path + "/folder");
    // Read at its start, the memory of the process that reads it fails.
    std::filesystem::create_symlink("/proc/self/mem", dir.path + "/mem\x1b[31m");
    for (const program& p : programs)
        for (const std::vector<std::string>& place : p.file_places)
            for (const fault& f : faults) {
                const auto got =
                    testing_child::run(p.path, "", {.arguments = with_file(place, f.operand), .directory = dir.path});
                EXPECT_EQ(got.err, p.name + ": " + f.message + "\n") << p.name << ", " << f.what;
                EXPECT_EQ(got.status, p.failure_status) << p.name << ", " << f.what;
            }
}

// Standard input, given as "-", is named "stdin" when its read fails.
TEST(command_line_e2e, every_program_names_standard_input_that_it_cannot_read_alike)
{
    const scratch dir;
    dir.file("answers.txt", answers);
    dir.file("report.txt", report);
    for (const program& p : programs)
        for (const std::vector<std::string>& place : p.file_places) {
            const descriptor folder("/");
            const auto got = testing_child::run(
                p.path, "", {.arguments = with_file(place, "-"), .directory = dir.path, .stdin_fd = folder.fd});
            EXPECT_EQ(got.err, p.name + ": stdin: read error: Is a directory\n") << p.name;
            EXPECT_EQ(got.status, p.failure_status) << p.name;
        }
}

// A usage error: the message, the usage and where to find help on stderr,
// nothing on stdout, status 2.
TEST(command_line_e2e, every_program_refuses_a_wrong_option_alike)
{
    for (const program& p : programs) {
        const std::string help = "Try '" + p.name + " --help' for more information.\n";
        struct fault {
            std::vector<std::string> arguments;
            std::string message;
        };
        std::vector<fault> faults = {
            {{"--bogus"}, "unknown option \"--bogus\""},
            {{"-%"}, "unknown option \"-%\""},
            {{"--version=1"}, "option \"--version\" takes no value"},
        };
        if (!p.without_value.empty())
            faults.push_back({{p.without_value}, "option \"" + p.without_value + "\" needs a value"});
        for (const fault& f : faults) {
            const auto got = testing_child::run(p.path, "", {.arguments = f.arguments});
            EXPECT_EQ(got.err, p.name + ": " + f.message + "\n" + p.usage + help) << p.name;
            EXPECT_EQ(got.out, "") << p.name;
            EXPECT_EQ(got.status, 2) << p.name << " " << f.arguments[0];
        }
    }
}

// --help and --version that cannot be written exit with the status the
// page gives a failed write, never with one that means something else.
TEST(command_line_e2e, every_program_reports_help_and_version_it_cannot_write_alike)
{
    for (const program& p : programs)
        for (const char* option : {"--help", "--version"}) {
            const auto written = testing_child::run(p.path, "", {.arguments = {option}});
            EXPECT_EQ(written.status, 0) << p.name << " " << option;
            EXPECT_FALSE(written.out.empty()) << p.name << " " << option;
            const auto full = testing_child::run(p.path, "", {.stdout_is_full = true, .arguments = {option}});
            EXPECT_EQ(full.err, p.name + ": write error: No space left on device\n") << option;
            EXPECT_EQ(full.status, p.failure_status) << p.name << " " << option;
        }
}

// schedcheck names the table of answers on stdout as in its messages: a
// control byte cannot reach the terminal, nor a newline split a line.
TEST(command_line_e2e, schedcheck_names_the_answers_on_stdout_as_in_its_messages)
{
    const scratch dir;
    const std::string name = "a\nb\x1b[31m\".txt";
    dir.file(name, "ID AT BT ET TAT WT\n0 0 2 2 2 1\n");
    dir.file("report.txt", report);
    const auto got =
        testing_child::run(SCHEDCHECK_PATH, "", {.arguments = {name, "report.txt"}, .directory = dir.path});
    EXPECT_EQ(got.out,
              "a\\x0ab\\x1b[31m\\x22.txt:2: P0: WT is TAT - BT = 2 - 2 = 0, not 1\n5 of 6 cells right; 1 wrong\n");
    EXPECT_EQ(got.status, 1) << got.err;
}

// batchgen's -p and -s are not priority's -p nor gantt's -s: these three
// teach the long names first, in their help (each option's line starts
// with its long name, the short one after it) and in their pages (each
// option's tag, the line after ".TP" in OPTIONS outside a nested list).
TEST(command_line_e2e, programs_whose_letters_clash_teach_the_long_names_first)
{
    for (const auto& [name, path] : std::vector<std::pair<std::string, std::string>>{
             {"batchgen", BATCHGEN_PATH}, {"priority", PRIORITY_PATH}, {"gantt", GANTT_PATH}}) {
        std::istringstream help(testing_child::run(path, "", {.arguments = {"--help"}}).out);
        int options = 0;
        for (std::string line; std::getline(help, line);) {
            if (line.starts_with("  -") || line.starts_with("      -")) {
                EXPECT_TRUE(line.starts_with("  --")) << name << ": " << line;
                ++options;
            }
        }
        EXPECT_GE(options, 3) << name;
        std::ifstream page(std::string(SOURCE_DIR) + "/man/" + name + ".1");
        bool in_options = false;
        bool tag_next = false;
        bool nested = false;
        int tags = 0;
        for (std::string line; std::getline(page, line);) {
            if (line.starts_with(".SH"))
                in_options = line == ".SH OPTIONS";
            // The kinds of a value, in a list of their own, are no options.
            if (line == ".RS" || line == ".RE")
                nested = line == ".RS";
            if (in_options && tag_next && !nested) {
                EXPECT_TRUE(line.starts_with(".B \\-\\-") || line.starts_with(".BR \\-\\-")) << name << ".1: " << line;
                ++tags;
            }
            tag_next = in_options && line == ".TP";
        }
        EXPECT_GE(tags, 3) << name;
    }
}

} // namespace
