// gantt: reads the reports of fcfs and sjf and draws each schedule as a
// Gantt chart, in text or in SVG, with the reports compared.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <new>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "gantt/report.h"
#include "gantt/svg_chart.h"
#include "gantt/text_chart.h"
#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"

namespace {

constexpr const char* program = "gantt";
constexpr int usage_status = 2;

constexpr const char* usage = "Usage: gantt [--svg] [--width N] [FILE]...\n";
constexpr const char* help = "Draw the schedules that fcfs and sjf report as Gantt charts, and compare them.\n"
                             "With no FILE, or when FILE is -, read standard input.\n"
                             "\n"
                             "  -s, --svg        write one SVG document instead of text\n"
                             "  -w, --width=N    fit the text charts in N columns (20 to 1000); by default\n"
                             "                   the terminal's width, or 80 when stdout is no terminal;\n"
                             "                   with --svg, the chart's width in pixels (200 to 10000,\n"
                             "                   by default 960)\n"
                             "      --help       show this help and exit\n"
                             "      --version    show the version and exit\n";

struct options {
    bool svg = false;
    int width = 0; // 0: not given
    const char* width_text = nullptr; // as given, judged once --svg is known
    std::vector<std::string> files;
};

[[noreturn]] void usage_error(const std::string& what)
{
    std::string text = message::diagnostic(program, what);
    text += usage;
    text += "Try 'gantt --help' for more information.\n";
    io::write_all(STDERR_FILENO, text);
    std::exit(usage_status);
}

// Writes `text` to stdout and exits: 0, or 1 with the message when the
// write fails.
[[noreturn]] void print_and_exit(const std::string& text)
{
    if (!io::write_all(STDOUT_FILENO, text)) {
        const std::string reason = std::strerror(errno);
        io::write_all(STDERR_FILENO, message::diagnostic(program, "write error: " + reason));
        std::exit(1);
    }
    std::exit(0);
}

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* short_options = ":sw:";

// The unknown option, as typed. getopt_long leaves in `optopt` the letter
// of an unknown short option, which may stand inside a cluster such as
// "-xs" where `optind` has not moved on yet; for a long option it leaves 0,
// or the option's own value when the option was given a value it does not
// take, and `optind` has moved past the argument.
std::string unknown_option(char** argv)
{
    const bool short_option = optopt > 0 && optopt < 128 && std::strchr(short_options, optopt) == nullptr;
    if (short_option)
        return std::string("-") + static_cast<char>(optopt);
    return argv[optind - 1];
}

// Columns of text, or with --svg pixels of the chart, each in its range.
int parse_width(const char* text, bool svg)
{
    const int least = svg ? gantt::svg_layout::least_plot_width : gantt::least_width;
    const int most = svg ? gantt::svg_layout::most_plot_width : gantt::most_width;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < least || value > most)
        usage_error("--width: " + message::quoted(text) + " is not a number from " + std::to_string(least) + " to " +
                    std::to_string(most) + (svg ? " (pixels, with --svg)" : ""));
    return static_cast<int>(value);
}

options parse(int argc, char** argv)
{
    enum { help_option = 1000, version_option };
    static const option long_options[] = {{"svg", no_argument, nullptr, 's'},
                                          {"width", required_argument, nullptr, 'w'},
                                          {"help", no_argument, nullptr, help_option},
                                          {"version", no_argument, nullptr, version_option},
                                          {nullptr, 0, nullptr, 0}};
    options o;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1;) {
        switch (c) {
        case 's':
            o.svg = true;
            break;
        case 'w':
            o.width_text = optarg;
            break;
        case help_option:
            print_and_exit(std::string(usage) + help);
        case version_option:
            print_and_exit("gantt (schedsim) " SCHEDSIM_VERSION "\n");
        case ':':
            usage_error("option " + message::quoted(argv[optind - 1]) + " needs a value");
        default:
            usage_error("unknown option " + message::quoted(unknown_option(argv)));
        }
    }
    if (o.width_text != nullptr)
        o.width = parse_width(o.width_text, o.svg);
    for (int i = optind; i < argc; ++i)
        o.files.emplace_back(argv[i]);
    if (o.files.empty())
        o.files.emplace_back("-");
    return o;
}

int terminal_width()
{
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::clamp<int>(size.ws_col, gantt::least_width, gantt::most_width);
    return 80;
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

gantt::report read_file(const std::string& name)
{
    const file f(name);
    if (f.fd < 0)
        message::fail({message::printable(name), std::strerror(errno)});
    gantt::line_source lines(f.fd);
    return gantt::read_report(lines, name == "-" ? "stdin" : name);
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before the reports, with the same care for
    // a heap that runs out.
    options o;
    if (!io::parse_reporting(program, [&] { o = parse(argc, argv); }))
        return 1;
    return io::run_on_standard_output(program, [&](io::output& out) {
        std::vector<gantt::report> reports;
        for (const std::string& name : o.files)
            reports.push_back(read_file(name));
        if (o.svg)
            out.write(o.width ? gantt::svg_chart(reports, o.width) : gantt::svg_chart(reports));
        else
            out.write(gantt::text_chart(reports, o.width ? o.width : terminal_width()));
    });
}
