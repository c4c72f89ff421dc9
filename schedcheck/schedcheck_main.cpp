// schedcheck: marks a student's table of a schedule against a scheduler's
// report, every cell, each wrong one with its reason.
#include <cerrno>
#include <cstring>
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

const command_line::program schedcheck_program{
    .name = program, .usage = usage, .help = help, .failure_status = failure_status};
static_assert(failure_status == command_line::usage_status);

// The options, or false when the heap runs out.
bool parse(int argc, char** argv, options& o)
{
    const command_line::option table[] = {{"quiet", 'q', false, [&](const char*) { o.quiet = true; }}};
    return command_line::parse(argc, argv, schedcheck_program, table, [&](command_line::operands files) {
        if (files.empty())
            throw command_line::usage_fault("no table of answers given");
        if (files.size() > 2)
            throw command_line::usage_fault("too many files: " + message::quoted(files[2]));
        o.answers = files[0];
        if (files.size() == 2)
            o.report = files[1];
        if (o.answers == "-" && o.report == "-")
            throw command_line::usage_fault("the answers and the report cannot both be standard input");
    });
}

// The whole of a table typed by hand.
std::string read_whole(const command_line::input_file& f)
{
    std::string text;
    std::vector<char> block(io::block_size);
    for (;;) {
        const ssize_t got = ::read(f.fd(), block.data(), block.size());
        if (got == 0)
            return text;
        if (got < 0 && errno != EINTR)
            message::fail({f.name(), "read error", std::strerror(errno)});
        if (got > 0)
            text.append(block.data(), static_cast<std::size_t>(got));
    }
}

schedcheck::answers read_answers_file(const std::string& name)
{
    const command_line::input_file f(name);
    return schedcheck::read_answers(read_whole(f), f.name());
}

schedcheck::schedule read_report_file(const std::string& name)
{
    const command_line::input_file f(name);
    // The reader makes the title printable itself.
    return schedcheck::read_schedule(f.fd(), name == "-" ? "stdin" : name);
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (!parse(argc, argv, o))
        return failure_status;
    bool all_right = false;
    const int status = io::run_on_standard_output(program, [&](io::output& out) {
        // The answers first: a report given in their place is named as such.
        const schedcheck::answers table = read_answers_file(o.answers);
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
