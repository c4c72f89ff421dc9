// schedcheck: marks a student's table of a schedule against a scheduler's
// report, every cell, each wrong one with its reason.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "command_line/command_line.h"
#include "io/blocks.h"
#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"
#include "schedcheck/answers.h"
#include "schedcheck/marking.h"
#include "schedcheck/schedule.h"

namespace {

constexpr const char* program = "schedcheck";
// 1 says that the answers are wrong, so whatever keeps them from being
// marked, a usage error included, has a status of its own.
constexpr int wrong_status = 1;
constexpr int failure_status = 2;

constexpr const char* usage = "Usage: schedcheck [--quiet] ANSWERS [REPORT]\n";
constexpr const char* help = "Mark a table of answers, typed by hand, against a scheduler's report.\n"
                             "ANSWERS holds rows ID AT BT ET TAT WT in any order, and perhaps the averages.\n"
                             "With no REPORT, or when REPORT is -, read the report from standard input.\n"
                             "\n"
                             "  -q, --quiet      print only the number of wrong cells and lines too many\n"
                             "      --help       show this help and exit\n"
                             "      --version    show the version and exit\n"
                             "\n"
                             "Exit status: 0 when all is right, 1 when something is wrong, 2 when the\n"
                             "answers or the report cannot be read or the command line is wrong.\n";

struct options {
    bool quiet = false;
    std::string answers;
    std::string report = "-";
};

const command_line::program schedcheck_program{program, usage};
static_assert(failure_status == command_line::usage_status);

[[noreturn]] void usage_error(const std::string& what)
{
    command_line::usage_error(schedcheck_program, what);
}

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* short_options = ":q";

options parse(int argc, char** argv)
{
    enum { help_option = 1000, version_option };
    static const option long_options[] = {{"quiet", no_argument, nullptr, 'q'},
                                          {"help", no_argument, nullptr, help_option},
                                          {"version", no_argument, nullptr, version_option},
                                          {nullptr, 0, nullptr, 0}};
    options o;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1;) {
        switch (c) {
        case 'q':
            o.quiet = true;
            break;
        case help_option:
            command_line::print_and_exit(schedcheck_program, std::string(usage) + help);
        case version_option:
            command_line::print_and_exit(schedcheck_program, command_line::version_line(schedcheck_program));
        default:
            usage_error(command_line::option_fault(argv, c, short_options));
        }
    }
    const int operands = argc - optind;
    if (operands == 0)
        usage_error("no table of answers given");
    if (operands > 2)
        usage_error("too many files: " + message::quoted(argv[optind + 2]));
    o.answers = argv[optind];
    if (operands == 2)
        o.report = argv[optind + 1];
    if (o.answers == "-" && o.report == "-")
        usage_error("the answers and the report cannot both be standard input");
    return o;
}

std::string title_of(const std::string& name)
{
    return name == "-" ? "stdin" : name;
}

// The whole of a table typed by hand.
std::string read_whole(const std::string& name)
{
    const command_line::input_file f(name);
    if (f.fd < 0)
        message::fail({name, std::strerror(errno)});
    std::string text;
    std::vector<char> block(io::block_size);
    for (;;) {
        const ssize_t got = ::read(f.fd, block.data(), block.size());
        if (got == 0)
            return text;
        if (got < 0 && errno != EINTR)
            message::fail({title_of(name), "read error", std::strerror(errno)});
        if (got > 0)
            text.append(block.data(), static_cast<std::size_t>(got));
    }
}

schedcheck::schedule read_report_file(const std::string& name)
{
    const command_line::input_file f(name);
    if (f.fd < 0)
        message::fail({name, std::strerror(errno)});
    return schedcheck::read_schedule(f.fd, title_of(name));
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (!io::parse_reporting(program, [&] { o = parse(argc, argv); }))
        return failure_status;
    bool all_right = false;
    const int status = io::run_on_standard_output(program, [&](io::output& out) {
        // The answers first: a report given in their place is named as such.
        const schedcheck::answers table = schedcheck::read_answers(read_whole(o.answers), title_of(o.answers));
        const schedcheck::schedule report = read_report_file(o.report);
        const schedcheck::verdict result = schedcheck::mark_answers(table, report);
        all_right = result.all_right();
        if (o.quiet) {
            out.write_int(result.faults());
            out.write("\n");
        } else {
            out.write(schedcheck::marking_text(result, table.title));
        }
    });
    if (status != 0)
        return failure_status;
    return all_right ? 0 : wrong_status;
}
