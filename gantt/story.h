// schedsim's story of a run (schedsim --story=FILE), read for the page:
// a line an event, "t=TIME", two blanks, and the event in words, with the
// reason for each decision; the times never go back, and none is past the
// end of the report the story goes with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report_reader/line_source.h"

namespace gantt {

struct story_line {
    std::int64_t time;
    std::string text; // the event, as the story says it
};

// The story in `lines`, named `name` in messages, of a report whose
// schedule ends at `end` and is titled `report_title`.
std::vector<story_line> read_story(report_reader::line_source& lines, const std::string& name, std::int64_t end,
                                   std::string_view report_title);

} // namespace gantt
