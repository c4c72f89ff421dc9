// schedcheck: marks a student's table of a schedule against a scheduler's
// report, every cell, each wrong one with its reason.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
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

constexpr const char* usage = "Usage: schedcheck [--quiet] [--decimals N] ANSWERS [REPORT]\n"
                              "  or:  schedcheck --class [--decimals N] REPORT ANSWERS...\n";
constexpr const char* help = "Mark a table of answers, typed by hand, against a scheduler's report.\n"
                             "ANSWERS holds rows ID AT BT ET TAT WT in any order (or in the columns a\n"
                             "header names), perhaps the averages, and perhaps the schedule: a Gantt line\n"
                             "or chart, a list of slices, or a slices section; on several processors, a\n"
                             "line a processor, its name first (CPU1: 0 P2 4).\n"
                             "With no REPORT, or when REPORT is -, read the report from standard input.\n"
                             "\n"
                             "With --class, mark each ANSWERS against REPORT and print one CSV line a file.\n"
                             "\n"
                             "  -q, --quiet      print only the last line, the score\n"
                             "  -d, --decimals N an average is right only as the exact one rounded to N\n"
                             "                   decimals (0 to 6)\n"
                             "  -c, --class      mark a class: REPORT first, then every table of answers\n"
                             "      --help       show this help and exit\n"
                             "      --version    show the version and exit\n"
                             "\n"
                             "Exit status: 0 when all is right, 1 when something is wrong, 2 when the\n"
                             "answers or the report cannot be read or the command line is wrong.\n";

struct options {
    bool quiet = false;
    bool whole_class = false;
    schedcheck::rules rules;
    std::vector<std::string> answers;
    std::string report = "-";
};

// The N of --decimals: 0 to 6.
int decimals_of(const char* value)
{
    const std::string text = value;
    if (text.size() != 1 || text[0] < '0' || text[0] > '6')
        throw command_line::usage_fault("--decimals takes a number of decimals from 0 to 6, not " +
                                        message::quoted(text));
    return text[0] - '0';
}

const command_line::program schedcheck_program{
    .name = program, .usage = usage, .help = help, .failure_status = failure_status};
static_assert(failure_status == command_line::usage_status);

// The options, or false when the heap runs out.
bool parse(int argc, char** argv, options& o)
{
    const command_line::option table[] = {
        {"quiet", 'q', false, [&](const char*) { o.quiet = true; }},
        {"decimals", 'd', true, [&](const char* value) { o.rules.decimals = decimals_of(value); }},
        {"class", 'c', false, [&](const char*) { o.whole_class = true; }}};
    return command_line::parse(argc, argv, schedcheck_program, table, [&](command_line::operands files) {
        if (o.whole_class) {
            if (o.quiet)
                throw command_line::usage_fault("--quiet and --class cannot be given together");
            if (files.size() < 2)
                throw command_line::usage_fault(files.empty() ? "no report given" : "no table of answers given");
            o.report = files[0];
            o.answers.assign(files.begin() + 1, files.end());
            if (o.report == "-" && std::find(o.answers.begin(), o.answers.end(), "-") != o.answers.end())
                throw command_line::usage_fault("the answers and the report cannot both be standard input");
            return;
        }
        if (files.empty())
            throw command_line::usage_fault("no table of answers given");
        if (files.size() > 2)
            throw command_line::usage_fault("too many files: " + message::quoted(files[2]));
        o.answers = {files[0]};
        if (files.size() == 2)
            o.report = files[1];
        if (o.answers[0] == "-" && o.report == "-")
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

// The reader's hint for a first line of whole numbers, and the one for a
// line of more numbers than a batch's line holds: a table of answers.
constexpr std::string_view batch_hint = " is not the header line: this is a batch (a count and pairs)";
constexpr std::string_view answers_hint =
    " is not the header line: this looks like a table of answers, not a report (schedcheck ANSWERS [REPORT])";

// The reader's message, with the hint for a table of answers when the line
// it quotes holds more than the two numbers of a batch's line.
std::string report_message(const std::string& message)
{
    const std::size_t hint = message.find(batch_hint);
    const std::size_t open = message.find('"');
    if (hint == std::string::npos || open == std::string::npos || open > hint)
        return message;
    // Tabs are quoted as \x09.
    std::string line = message.substr(open + 1, hint - open - 2);
    for (std::size_t tab; (tab = line.find("\\x09")) != std::string::npos;)
        line.replace(tab, 4, " ");
    std::size_t words = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        words += line[i] != ' ' && (i == 0 || line[i - 1] == ' ') ? 1 : 0;
    if (words <= 2 && !line.ends_with("..."))
        return message;
    return message.substr(0, hint) + std::string(answers_hint);
}

schedcheck::schedule read_report_file(const std::string& name)
{
    const command_line::input_file f(name);
    try {
        // The reader makes the title printable itself.
        return schedcheck::read_schedule(f.fd(), name == "-" ? "stdin" : name);
    } catch (const message::failure& problem) {
        throw message::failure(report_message(problem.what()));
    }
}

// A file name as a CSV field: in quotes when it holds a comma or a space at
// an end. Messages' names hold no quote or control byte: those are \xNN.
std::string csv_field(const std::string& name)
{
    if (name.find(',') == std::string::npos && !name.starts_with(' ') && !name.ends_with(' '))
        return name;
    std::string field = "\"";
    field += name;
    return field += '"';
}

// --class: the report once, then each table, one CSV line each; a table
// that cannot be read gets a line without figures and its message. False
// when one could not be read.
bool mark_class(const options& o, io::output& out, bool& all_right)
{
    const schedcheck::schedule report = read_report_file(o.report);
    out.write("file,right,of,wrong rows,lines too many\n");
    bool all_read = true;
    all_right = true;
    for (const std::string& name : o.answers) {
        std::string line = csv_field(command_line::file_name(name));
        try {
            const schedcheck::verdict result = schedcheck::mark_answers(read_answers_file(name), report, o.rules);
            all_right = all_right && result.all_right();
            for (const std::int64_t figure :
                 {result.cells - result.wrong, result.cells, result.wrong_rows, result.lines_too_many})
                (line += ',') += std::to_string(figure);
        } catch (const message::failure& problem) {
            all_read = false;
            out.flush();
            const std::string text = message::diagnostic(program, problem.what());
            (void)io::write_all(STDERR_FILENO, text);
            line += ",,,,";
        }
        out.write(line + "\n");
    }
    return all_read;
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (!parse(argc, argv, o))
        return failure_status;
    bool all_right = false;
    bool all_read = true;
    const int status = io::run_on_standard_output(program, [&](io::output& out) {
        if (o.whole_class) {
            all_read = mark_class(o, out, all_right);
            return;
        }
        // The answers first: a report given in their place is named as such.
        const schedcheck::answers table = read_answers_file(o.answers[0]);
        const schedcheck::schedule report = read_report_file(o.report);
        const schedcheck::verdict result = schedcheck::mark_answers(table, report, o.rules);
        all_right = result.all_right();
        // A line at a time: the marks of a long table are not held twice.
        if (!o.quiet)
            for (const schedcheck::mark& m : result.marks)
                out.write(schedcheck::mark_line(m, table.title));
        out.write(schedcheck::summary(result) + "\n");
    });
    if (status != 0 || !all_read)
        return failure_status;
    return all_right ? 0 : wrong_status;
}
