// gantt's reading of a story (gantt --html --story FILE) on any bytes,
// against a reading of its own: a story is accepted exactly when each line
// is "t=", the time in digits (no sign, no leading zero), two blanks and
// some text, a Windows line end allowed, the times never going back and
// none past the report's end, the last line ended; a story refused is
// refused at the first line that is not so. A story accepted is put on the
// page of a small report, whose data block then holds no '<', so that no
// text of a story can end the script early or open a tag.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gantt/html_chart.h"
#include "gantt/story.h"
#include "message/message.h"
#include "report_reader/line_source.h"
#include "report_reader/report.h"
#include "tests/oracle/refused_line.h"

namespace {

const std::string story_name = "story.txt";

// An fcfs report whose schedule ends at 1000.
constexpr std::string_view report_text = "Number of processes: Arrival time and Burst time:\n"
                                         "ID\tAT\tBT\tET\tTAT\tWT\n"
                                         "0\t0\t5\t5\t5\t0\n"
                                         "1\t1\t300\t305\t304\t4\n"
                                         "2\t2\t695\t1000\t998\t303\n"
                                         "avg:\t\t\t\t435.667\t102.333\n";
constexpr std::int64_t report_end = 1000;

[[noreturn]] void fault(const std::string& what, std::string_view text)
{
    std::fprintf(stderr, "story_fuzz: %s\n--- on ---\n%.*s\n--- end ---\n", what.c_str(), static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

// The model's reading: the lines, or the number of the first line refused.
struct reading {
    std::vector<gantt::story_line> lines;
    std::int64_t refused_at = 0;
};

// The time and text of one line without its end, read a byte at a time.
std::optional<gantt::story_line> line_of(std::string_view line)
{
    if (line.size() < 2 || line[0] != 't' || line[1] != '=')
        return std::nullopt;
    std::size_t at = 2;
    std::int64_t time = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        const int digit = line[at] - '0';
        if (time > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        time = time * 10 + digit;
    }
    const std::size_t digits = at - 2;
    if (digits == 0 || (digits > 1 && line[2] == '0'))
        return std::nullopt;
    if (line.substr(at, 2) != "  " || at + 2 == line.size())
        return std::nullopt;
    return gantt::story_line{time, std::string(line.substr(at + 2))};
}

reading read_as_modelled(std::string_view text)
{
    reading r;
    std::int64_t number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        ++number;
        const std::size_t newline = text.find('\n', begin);
        std::string_view line =
            text.substr(begin, newline == std::string_view::npos ? text.size() - begin : newline - begin);
        begin = newline == std::string_view::npos ? text.size() : newline + 1;
        if (newline == std::string_view::npos || line.size() > report_reader::line_source::longest_line) {
            r.refused_at = number;
            return r;
        }
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const std::optional<gantt::story_line> event = line_of(line);
        if (!event || (!r.lines.empty() && event->time < r.lines.back().time) || event->time > report_end) {
            r.refused_at = number;
            return r;
        }
        r.lines.push_back(*event);
    }
    return r;
}

// The line that "story.txt:LINE: ..." names.
std::int64_t named_line(const std::string& message, std::string_view text)
{
    const std::optional<std::int64_t> line = model::refused_line(message, story_name);
    if (!line)
        fault("a refusal without the name and the line: " + message, text);
    return *line;
}

// The page of the report with `story`: its data block holds no '<'.
void check_page(const std::vector<gantt::story_line>& story, std::string_view text)
{
    static const report_reader::report report =
        report_reader::read_report(report_text, "report.txt", report_reader::slices_kept::every);
    const std::vector<gantt::story_line> stories[] = {story};
    const std::string page = gantt::html_page({&report, 1}, 800, stories);
    const std::string opening = "<script type=\"application/json\" id=\"gantt-data\">";
    const std::size_t begin = page.find(opening);
    if (begin == std::string::npos)
        fault("a page without its data block", text);
    const std::size_t end = page.find('<', begin + opening.size());
    if (end == std::string::npos || page.compare(end, 9, "</script>") != 0)
        fault("a '<' in the page's data block", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const reading want = read_as_modelled(text);
    std::vector<gantt::story_line> got;
    try {
        report_reader::line_source lines(text);
        got = gantt::read_story(lines, story_name, report_end, "report.txt");
    } catch (const message::failure& problem) {
        if (want.refused_at == 0)
            fault(std::string("refused a story the model reads: ") + problem.what(), text);
        if (named_line(problem.what(), text) != want.refused_at)
            fault("refused at another line than the model's " + std::to_string(want.refused_at) + ": " + problem.what(),
                  text);
        return 0;
    }
    if (want.refused_at != 0)
        fault("read a story the model refuses at line " + std::to_string(want.refused_at), text);
    if (got.size() != want.lines.size())
        fault("another number of lines than the model's", text);
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].time != want.lines[i].time || got[i].text != want.lines[i].text)
            fault("line " + std::to_string(i + 1) + " read otherwise than the model reads it", text);
    check_page(got, text);
    return 0;
}
