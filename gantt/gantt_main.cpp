// gantt: reads the schedulers' reports and draws each schedule as a
// Gantt chart, in text or in SVG, with the reports compared.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "command_line/command_line.h"
#include "gantt/chart_model.h"
#include "gantt/html_chart.h"
#include "gantt/story.h"
#include "gantt/svg_chart.h"
#include "gantt/text_chart.h"
#include "io/output.h"
#include "io/runner.h"
#include "message/message.h"
#include "report_reader/report.h"

namespace {

// Shared by the command line's description below and the runner in main, so both go by one name.
constexpr const char* program = "gantt";

constexpr const char* usage = "Usage: gantt [--svg | --html | --figures] [--width N] [--compact]\n"
                              "             [--label TEXT]... [--story FILE]... [FILE]...\n";
constexpr const char* help = "Draw the schedulers' reports as Gantt charts, and compare them.\n"
                             "With no FILE, or when FILE is -, read standard input.\n"
                             "\n"
                             "  --svg (-s)          write one SVG document instead of text\n"
                             "  --html              write one HTML page that steps through the schedules\n"
                             "  --figures           write each report's figures as a line of tab-separated\n"
                             "                      values, after a header line, for a study\n"
                             "  --width=N (-w N)    fit the text charts in N columns (20 to 1000); by\n"
                             "                      default the terminal's width, or 80 when stdout is no\n"
                             "                      terminal; with --svg or --html, the chart's width in\n"
                             "                      pixels (200 to 10000, by default 960)\n"
                             "  --compact (-c)      the text charts together, without their figures, and\n"
                             "                      the figures in one table after them\n"
                             "  --label=TEXT (-l)   name a chart TEXT in place of its file's name: once a\n"
                             "                      report, in the order of the reports\n"
                             "  --story=FILE        with --html, show the events of schedsim's story in\n"
                             "                      FILE (schedsim --story=FILE) at their instants: once\n"
                             "                      a report, in the order of the reports\n"
                             "  --help              show this help and exit\n"
                             "  --version           show the version and exit\n";

const command_line::program gantt_program{.name = program, .usage = usage, .help = help};

// What the command line asks for. parse fills it and main only reads it. Labels and stories belong
// to files by position: entry i of either goes with file i, and both lists may be shorter than the
// list of files.
struct options {
    bool svg = false;
    bool html = false;
    bool figures = false;
    // Zero can stand for "not given" because parse_width refuses anything below its range, and
    // both ranges start above zero.
    int width = 0; // 0: not given
    const char* width_text = nullptr; // as given, judged once --svg is known
    bool compact = false;
    std::vector<std::string> labels; // of the first reports, in order
    std::vector<std::string> stories; // the files of the first reports' stories, in order
    std::vector<std::string> files;
};

// Columns of text, or pixels of the chart with the option `pixels` names
// (nullptr for text), each in its range.
int parse_width(const char* text, const char* pixels)
{
    // The one argument does two jobs: it selects the pixel range, and it is the option that the
    // message names.
    const bool svg = pixels != nullptr;
    const int least = svg ? gantt::svg_layout::least_plot_width : gantt::least_width;
    const int most = svg ? gantt::svg_layout::most_plot_width : gantt::most_width;
    char* end = nullptr;
    // strtol tells of overflow through errno and does not clear it on success, so a value left
    // from an earlier call would make a good number look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The empty text needs its own test: strtol then leaves `end` at the terminating null, which
    // the next test takes for a number read to its end. That next test catches "80x", where `end`
    // stops at the x.
    if (*text == '\0' || *end != '\0' || errno != 0 || value < least || value > most)
        throw command_line::usage_fault("--width: " + message::quoted(text) + " is not a number from " +
                                        std::to_string(least) + " to " + std::to_string(most) +
                                        (svg ? std::string(" (pixels, with ") + pixels + ")" : ""));
    // The range test has already bounded the value, so the narrowing from long loses nothing.
    return static_cast<int>(value);
}

// The options, or false when the heap runs out.
bool parse(int argc, char** argv, options& o)
{
    // These handlers mostly just store what they are given, since options may come in any order. A
    // repeated --width keeps the last value, while each --label and --story adds an entry.
    const command_line::option table[] = {
        {"svg", 's', false, [&](const char*) { o.svg = true; }},
        {"html", 0, false, [&](const char*) { o.html = true; }},
        {"figures", 0, false, [&](const char*) { o.figures = true; }},
        {"width", 'w', true, [&](const char* value) { o.width_text = value; }},
        {"compact", 'c', false, [&](const char*) { o.compact = true; }},
        {"label", 'l', true,
         [&](const char* value) {
             // This can be judged at once, as it depends on no other option.
             if (*value == '\0')
                 throw command_line::usage_fault("--label: a label cannot be empty");
             o.labels.emplace_back(value);
         }},
        {"story", 0, true, [&](const char* value) { o.stories.emplace_back(value); }},
    };
    // The rules that involve several options or the number of files are checked here, with the
    // operands at hand. The first rule broken is the one reported.
    return command_line::parse(argc, argv, gantt_program, table, [&](command_line::operands files) {
        // Comes first because the choices below test svg and then html, and rely on at most one
        // being set.
        if (o.svg && o.html)
            throw command_line::usage_fault("--svg and --html: choose one");
        // Tested before the width is parsed, so --figures with --width=5 is told of the clash and
        // not of the range. With several clashing options, the message names just the first in the
        // order --svg, --html, --compact, --width.
        if (o.figures && (o.svg || o.html || o.compact || o.width_text != nullptr))
            throw command_line::usage_fault(std::string("--figures draws no chart, and cannot go with ") +
                                            (o.svg           ? "--svg"
                                                 : o.html    ? "--html"
                                                 : o.compact ? "--compact"
                                                             : "--width"));
        // The same number may suit one form and not another: 100 is a width for text, but too
        // small for --svg, which starts at 200.
        if (o.width_text != nullptr)
            o.width = parse_width(o.width_text, o.svg ? "--svg" : o.html ? "--html" : nullptr);
        if (o.compact && (o.svg || o.html))
            throw command_line::usage_fault(std::string("--compact is a form of the text charts, not of ") +
                                            (o.svg ? "--svg" : "--html"));
        o.files.assign(files.begin(), files.end());
        // Standard input counts as one file from here on, so a single --label with no FILE passes
        // the counts below.
        if (o.files.empty())
            o.files.emplace_back("-");
        if (!o.stories.empty() && !o.html)
            throw command_line::usage_fault("--story: the events are shown on the page of --html only");
        // main uses a story's index to pick its report, so more stories than files would index
        // past the end of the reports. Fewer are accepted.
        if (o.stories.size() > o.files.size())
            throw command_line::usage_fault(std::to_string(o.stories.size()) + " stories (--story) for " +
                                            std::to_string(o.files.size()) +
                                            (o.files.size() == 1 ? " report" : " reports"));
        // The same bound protects the renaming in main. Reports beyond the last label keep their
        // file's title.
        if (o.labels.size() > o.files.size())
            throw command_line::usage_fault(std::to_string(o.labels.size()) + " labels (--label) for " +
                                            std::to_string(o.files.size()) +
                                            (o.files.size() == 1 ? " report" : " reports"));
    });
}

// Unlike a width given by option, which is refused when out of range, the terminal's is clamped: a
// terminal of 15 columns gives 20.
int terminal_width()
{
    winsize size{};
    // A terminal may report zero columns when its size is unknown; that falls through to 80, as
    // does a failed call.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::clamp<int>(size.ws_col, gantt::least_width, gantt::most_width);
    return 80;
}

// Titles reports and stories alike, so that "-" is readable in messages and on charts.
std::string file_title(const std::string& name)
{
    return name == "-" ? "stdin" : name;
}

report_reader::report read_file(const std::string& name, report_reader::slices_kept kept)
{
    // Declared before the line source that reads from its descriptor, and so destroyed after it.
    const command_line::input_file f(name);
    // The reader makes the title printable itself.
    report_reader::line_source lines(f.fd());
    return report_reader::read_report(lines, file_title(name), kept);
}

// The story in file `name` of the report read from `report_name`.
std::vector<gantt::story_line> read_story_file(const std::string& name, const report_reader::report& r,
                                               const std::string& report_name)
{
    const command_line::input_file f(name);
    report_reader::line_source lines(f.fd());
    // The report must have been read already: its makespan is passed along for the story's
    // instants.
    return gantt::read_story(lines, file_title(name), r.summary.makespan, file_title(report_name));
}

} // namespace

int main(int argc, char** argv)
{
    // The command line is read before the reports, with the same care for
    // a heap that runs out.
    options o;
    if (!parse(argc, argv, o))
        return gantt_program.failure_status;
    // Each branch below builds its whole text before the single write, so an exception while
    // reading or drawing comes before any of the chart is written.
    return io::run_on_standard_output(program, [&](io::output& out) {
        std::vector<report_reader::report> reports;
        for (const std::string& name : o.files)
            reports.push_back(
                read_file(name, o.html ? report_reader::slices_kept::every : report_reader::slices_kept::for_a_chart));
        std::vector<std::vector<gantt::story_line>> stories;
        // parse has made sure that reports[i] and files[i] exist for each story.
        for (std::size_t i = 0; i < o.stories.size(); ++i)
            stories.push_back(read_story_file(o.stories[i], reports[i], o.files[i]));
        // Read under their files' names, for the messages; charted under
        // their labels.
        for (std::size_t i = 0; i < o.labels.size(); ++i)
            reports[i].title = o.labels[i];
        // parse has ruled out clashing forms, so at most one of these flags is set. A width of 0
        // becomes the form's own default, and the terminal is asked only for a text chart without
        // --width.
        if (o.figures)
            out.write(gantt::figures_tsv(reports));
        else if (o.html)
            out.write(gantt::html_page(reports, o.width ? o.width : gantt::svg_layout::plot_width, stories));
        else if (o.svg)
            out.write(o.width ? gantt::svg_chart(reports, o.width) : gantt::svg_chart(reports));
        else
            out.write(gantt::text_chart(reports, o.width ? o.width : terminal_width(),
                                        o.compact ? gantt::text_form::compact : gantt::text_form::full));
    });
}
