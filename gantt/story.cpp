#include "gantt/story.h"

#include <charconv>
#include <optional>

#include "message/message.h"
#include "report_reader/lines.h"

namespace gantt {

namespace {

// What follows "t=" in a story line: the time, its digits as schedsim
// writes them (no sign, no leading zero), and the two blanks before the
// event; with the event's text, or nothing when the line is not of that
// form.
std::optional<story_line> parsed(std::string_view line)
{
    if (!line.starts_with("t="))
        return std::nullopt;
    const std::size_t blanks = line.find("  ", 2);
    if (blanks == std::string_view::npos || blanks == 2 || blanks + 2 == line.size())
        return std::nullopt;
    const std::string_view digits = line.substr(2, blanks - 2);
    if (digits.front() < '0' || digits.front() > '9' || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt; // a sign, or a leading zero
    std::int64_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return story_line{time, std::string(line.substr(blanks + 2))};
}

} // namespace

std::vector<story_line> read_story(report_reader::line_source& lines, const std::string& name, std::int64_t end,
                                   std::string_view report_title)
{
    report_reader::cursor in(lines, message::printable(name));
    std::vector<story_line> story;
    while (in.next_line()) {
        in.require_newline();
        std::string_view line = in.line();
        if (line.ends_with('\r'))
            line.remove_suffix(1); // a Windows line end, taken as the reader takes it
        std::optional<story_line> event = parsed(line);
        if (!event)
            message::fail({in.here(),
                           message::quoted(line) +
                               " is not a line of schedsim's story (t=TIME, two blanks, the event)" +
                               (line.starts_with("Number of processes")
                                    ? " (schedsim's prompts: give it --story=FILE for a story alone)"
                                    : "")});
        if (!story.empty() && event->time < story.back().time)
            message::fail({in.here(),
                           "t=" + std::to_string(event->time) + " comes after t=" + std::to_string(story.back().time) +
                               ": a story's times never go back"});
        if (event->time > end)
            message::fail({in.here(),
                           "t=" + std::to_string(event->time) + " is past the end of " +
                               message::printable(report_title) + " at " + std::to_string(end) +
                               ": the story of another run?"});
        story.push_back(std::move(*event));
    }
    return story;
}

} // namespace gantt
