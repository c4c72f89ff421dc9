// gantt: reads the schedulers' reports and draws each schedule as a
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

#include "command_line/command_line.h"
#include "gantt/svg_chart.h"
#include "gantt/text_chart.h"
#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"
#include "report_reader/report.h"

namespace {

constexpr const char* program = "gantt";

constexpr const char* usage = "Usage: gantt [--svg] [--width N] [FILE]...\n";
constexpr const char* help = "Draw the schedulers' reports as Gantt charts, and compare them.\n"
                             "With no FILE, or when FILE is -, read standard input.\n"
                             "\n"
                             "  -s, --svg        write one SVG document instead of text\n"
                             "  -w, --width=N    fit the text charts in N columns (20 to 1000); by default\n"
                             "                   the terminal's width, or 80 when stdout is no terminal;\n"
                             "                   with --svg, the chart's width in pixels (200 to 10000,\n"
                             "                   by default 960)\n"
                             "      --help       show this help and exit\n"
                             "      --version    show the version and exit\n";

const command_line::program gantt_program{program, usage};

[[noreturn]] void usage_error(const std::string& what)
{
    command_line::usage_error(gantt_program, what);
}

struct options {
    bool svg = false;
    int width = 0; // 0: not given
    const char* width_text = nullptr; // as given, judged once --svg is known
    std::vector<std::string> files;
};

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* short_options = ":sw:";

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
            command_line::print_and_exit(gantt_program, std::string(usage) + help);
        case version_option:
            command_line::print_and_exit(gantt_program, command_line::version_line(gantt_program));
        default:
            usage_error(command_line::option_fault(argv, c, short_options));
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

report_reader::report read_file(const std::string& name)
{
    const command_line::input_file f(name);
    if (f.fd < 0)
        message::fail({message::printable(name), std::strerror(errno)});
    report_reader::line_source lines(f.fd);
    return report_reader::read_report(lines, name == "-" ? "stdin" : name);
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
        std::vector<report_reader::report> reports;
        for (const std::string& name : o.files)
            reports.push_back(read_file(name));
        if (o.svg)
            out.write(o.width ? gantt::svg_chart(reports, o.width) : gantt::svg_chart(reports));
        else
            out.write(gantt::text_chart(reports, o.width ? o.width : terminal_width()));
    });
}
