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

#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"
#include "schedcheck/answers.h"
#include "schedcheck/marking.h"
#include "schedcheck/report_adapter.h"

namespace {

constexpr const char* program = "schedcheck";
// 1 says that the answers are wrong, so whatever keeps them from being
// marked, a usage error included, has a status of its own.
constexpr int wrong_status = 1;
constexpr int failure_status = 2;

constexpr const char* usage = "Usage: schedcheck [--quiet] ANSWERS [REPORT]\n";
constexpr const char* help = "Mark a table of answers, typed by hand, against the report of fcfs or sjf.\n"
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

[[noreturn]] void usage_error(const std::string& what)
{
    std::string text = message::diagnostic(program, what);
    text += usage;
    text += "Try 'schedcheck --help' for more information.\n";
    io::write_all(STDERR_FILENO, text);
    std::exit(failure_status);
}

options parse(int argc, char** argv)
{
    enum { help_option = 1000, version_option };
    static const option long_options[] = {{"quiet", no_argument, nullptr, 'q'},
                                          {"help", no_argument, nullptr, help_option},
                                          {"version", no_argument, nullptr, version_option},
                                          {nullptr, 0, nullptr, 0}};
    options o;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":q", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'q':
            o.quiet = true;
            break;
        case help_option:
            io::write_all(STDOUT_FILENO, std::string(usage) + help);
            std::exit(0);
        case version_option:
            io::write_all(STDOUT_FILENO, "schedcheck (schedsim) " SCHEDSIM_VERSION "\n");
            std::exit(0);
        case ':':
            usage_error("option " + message::quoted(argv[optind - 1]) + " needs a value");
        default:
            usage_error("unknown option " + message::quoted(argv[optind - 1]));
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

// A file closed on every way out.
struct file {
    int fd;
    explicit file(const std::string& name) : fd(name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY)) {}
    file(const file&) = delete;
    file& operator=(const file&) = delete;
    ~file()
    {
        if (fd > STDIN_FILENO)
            ::close(fd);
    }
};

std::string title_of(const std::string& name)
{
    return name == "-" ? "stdin" : name;
}

// The whole of a table typed by hand.
std::string read_whole(const std::string& name)
{
    const file f(name);
    if (f.fd < 0)
        message::fail({name, std::strerror(errno)});
    std::string text;
    std::vector<char> block(1 << 16);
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
    const file f(name);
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
