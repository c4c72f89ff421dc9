/*
 * Turns a set of scheduling reports into one HTML page that carries its own style, data and
 * script. html_page builds the chart model, decides whether the page can be stepped through in
 * time, and joins the strings its helpers return in the order of the document. When the page
 * steps, the schedules are written a second time as JSON, which the script parses, indexes by
 * process and by lane, and searches again whenever the clock moves. The C++ and the script meet in
 * element ids, class names, JSON keys and the order of rows, so a change to one of these on either
 * side needs its match on the other.
 */
#include "gantt/html_chart.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "gantt/chart_model.h"
#include "gantt/svg_chart.h"
#include "message/message.h"

namespace gantt {

namespace {

// The page's style and script, below.
extern const char* const page_style;
// extern lets these constants be used above their definitions; a const pointer declared without it
// would need its initializer here. They are initialized from string literals, so they hold their
// values before any dynamic initialization runs.
extern const char* const page_script;
// Written after page_style when some report is extended, so that its rule for rows of state 4
// joins those for states 0 to 3.
extern const char* const extended_style;
// Not a script that can run by itself: script_of splices it into page_script, whose variables and
// functions it uses.
extern const char* const extended_script;

// A report's title as the charts write it: printable, then escaped.
std::string title_text(const report& r)
{
    // Escaping comes last so that it also covers whatever characters printable puts in; in the
    // other order, printable would work on entities instead of the title's own characters.
    return markup_escaped(message::printable(r.title));
}

// A JSON string of printable ASCII. '<' is escaped too, so that the data
// cannot close the script element that holds it.
std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : message::printable(text)) {
        // Only the backslash is added here; the character itself follows from the else branch
        // below, since neither a quote nor a backslash is '<'.
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
    return out += '"';
}

// `"name":[v0,v1,...]` of one field of every row.
template <class Field>
void json_column(std::string& out, std::string_view name, const memory::large_vector<report_reader::process>& rows,
                 Field field)
{
    // The name is copied without escaping, so it has to be a plain key such as the "at", "bt" and
    // "et" that report_data passes.
    out += '"';
    out += name;
    out += "\":[";
    // A value's position is its process id, for the script reads r.at[p] and r.et[p]. Rows must
    // therefore be neither skipped nor reordered. With no rows the column is an empty array, and
    // the script then counts no processes.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(field(rows[i]));
    }
    out += ']';
}

// An extended report's lanes, as the SVG chart draws them, their bars'
// tops `bar_tops`: a processor each, named, and the I/O lane's bar last,
// which has no name, for no process runs on it; with it, whose each of its
// rows is.
std::string extended_lanes(const report& r, std::span<const double> bar_tops)
{
    // The two lists may differ in length: `tops` gets an entry for each lane drawn, `names` one
    // for each processor. Two processors and an I/O lane give two names and three tops, and the
    // script recognizes the I/O lane by its index being equal to the number of names.
    std::string names;
    std::string tops;
    // `bar_tops` must hold at least lanes_drawn(r) entries, starting with this report's first
    // lane; page_data cuts the span so.
    for (std::size_t lane = 0; lane < lanes_drawn(r); ++lane) {
        if (lane > 0)
            tops += ',';
        tops += std::to_string(bar_tops[lane]);
        // The top has already been written at this point, so skipping the rest leaves out just the
        // name.
        if (lane >= r.processors.size())
            continue;
        if (lane > 0)
            names += ',';
        names += "\"CPU ";
        names += std::to_string(lane);
        names += '"';
    }
    // The text starts with a comma because it follows the title, and ends with one because
    // report_data writes the "at" column straight after it. Both returns of this function must
    // keep that last comma.
    std::string out = ",\"lanes\":[" + names + "],\"bar_top\":[" + tops + "],";
    // Without the "io_rows" key the script's ioRows test is false for all lanes of the report, and
    // its slices are boxed at the full bar height.
    if (!has_io(r))
        return out;
    // A page stepped through has the rows its pointer picks from.
    static_assert(most_stepped_processes <= svg_layout::most_io_rows);
    // The position is the row and the value is the process id; prepare inverts this into ioRow.
    // [3,7] puts process 3 in row 0 and process 7 in row 1.
    out += "\"io_rows\":[";
    bool first = true;
    for (const std::int32_t id : io_rows(r)) {
        if (!first)
            out += ',';
        first = false;
        out += std::to_string(id);
    }
    return out += "],";
}

// An extended report's slices with their lane and kind, "run", "switch" or
// "io", in order of their starts, as the script looks them up: an I/O burst
// on the lane after the processors'.
std::string extended_slices(const report& r)
{
    // A copy, because the report is const and its own order of slices must stay as it is.
    std::vector<report_reader::sim_slice> slices(r.slices.begin(), r.slices.end());
    // The script relies on this order: prepare and laneIndex keep it within a process and a lane,
    // and both then run binary searches over the starts. Of slices that start together the search
    // settles on the last, so the sort is stable to keep them in the report's order, such as a
    // switch of length 0 before the run it leads to.
    std::stable_sort(
        slices.begin(), slices.end(),
        [](const report_reader::sim_slice& a, const report_reader::sim_slice& b) { return a.start < b.start; });
    // The rows are flat, with no brackets between them. The script takes the number of field names
    // as its stride, so the names here and the values in the loop must agree in number and order;
    // with five fields, slice i starts at element 5 * i.
    std::string out = ",\"slice_fields\":[\"id\",\"start\",\"end\",\"lane\",\"kind\"],\"slices\":[";
    // The first index after the processors, which is where extended_lanes puts the I/O bar's top.
    // With two processors, I/O slices get lane 2.
    const auto io_lane = static_cast<std::int32_t>(r.processors.size());
    bool first = true;
    for (const report_reader::sim_slice& s : slices) {
        if (!first)
            out += ',';
        first = false;
        // For an I/O slice the lane replaces `cpu`, which is not looked at.
        const bool io = s.kind == report_reader::slice_kind::io;
        // Whatever is neither I/O nor a run is written as a switch. The quotes belong to the
        // strings because they are joined to the row as they are; the script compares against
        // these exact words.
        const char* kind = io ? "\"io\"" : s.kind == report_reader::slice_kind::run ? "\"run\"" : "\"switch\"";
        out += std::to_string(s.id) + ',' + std::to_string(s.start) + ',' + std::to_string(s.end) + ',' +
            std::to_string(io ? io_lane : s.cpu) + ',' + kind;
    }
    // The report's object is left open here; events_data, which report_data calls next, closes it.
    return out += "]";
}

// The story's events, {time, text} each, in time order.
std::string events_data(std::span<const story_line> story)
{
    // Begins with a comma to follow the slices and ends with the brace that closes the object
    // report_data opened, so it has to be the last part of a report. An empty story still gives
    // "events":[], which showEvents needs to tell that the report carries none.
    std::string out = ",\"events\":[";
    bool first = true;
    // Nothing is sorted here: showEvents finds the events at an instant by binary search, so the
    // story must come in ascending time.
    for (const story_line& e : story) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"time\":" + std::to_string(e.time) + ",\"text\":" + json_string(e.text) + '}';
    }
    return out += "]}";
}

// One report's schedule as the script reads it: each process's arrival,
// burst and completion; the slices, a row of `slice_fields` each, flat;
// the processors' lanes; and the events of its story, when it has one.
// A slice's lane and kind may be fields of their own; without them, every
// slice runs a process on the first lane.
std::string report_data(const report& r, std::span<const double> bar_tops, std::span<const story_line> story)
{
    // Opens the object that events_data closes. In between, each part sees to its own commas, so
    // parts cannot be moved without checking both ends.
    std::string out = "{\"title\":" + json_string(r.title);
    // Both branches write the "lanes" and "bar_top" keys and leave a trailing comma, so the
    // columns below follow either. The plain report reads bar_tops[0], so its span must not be
    // empty.
    if (r.extended)
        out += extended_lanes(r, bar_tops);
    else
        out += ",\"lanes\":[\"CPU\"],\"bar_top\":[" + std::to_string(bar_tops[0]) + "],";
    using report_reader::process;
    json_column(out, "at", r.processes, [](const process& p) { return p.at; });
    out += ',';
    json_column(out, "bt", r.processes, [](const process& p) { return p.bt; });
    out += ',';
    json_column(out, "et", r.processes, [](const process& p) { return p.et; });
    // An extended report takes its slices from `slices`, which also hold switches and I/O; `runs`
    // is used for the plain form below.
    if (r.extended)
        return out += extended_slices(r) + events_data(story);
    // With no "lane" or "kind" among the names, the script's column function fills in lane 0 and
    // "run". Runs of process 0 from 0 to 3 and process 1 from 3 to 5 become 0,0,3,1,3,5.
    out += ",\"slice_fields\":[\"id\",\"start\",\"end\"],\"slices\":[";
    bool first = true;
    // The runs go out in the report's order, unsorted. stateOf searches a process's slices by
    // start, so the runs of any one process must already be in ascending order of start.
    for (const run& slice : r.runs) {
        if (!first)
            out += ',';
        first = false;
        out += std::to_string(slice.id) + ',' + std::to_string(slice.start) + ',' + std::to_string(slice.end);
    }
    return out += "]" + events_data(story);
}

// Everything the script needs: the time scale as the SVG chart draws it,
// and each report's schedule.
std::string page_data(std::span<const report> reports, std::span<const std::vector<story_line>> stories,
                      const chart_model& model, double chart_width)
{
    using namespace svg_layout;
    // The latest time of the model is shared by all the reports on the page, so one clock and one
    // scale serve them all.
    const std::int64_t end = model.end;
    // `bar_tops` is one flat list over the lanes of all the reports, in the order of the reports;
    // the loop below cuts it into one piece per report.
    const lane_places places = place_lanes(model);
    const double axis_y = places.axis_top;
    // The script places a time t at x0 + t * scale and reads a click back by the inverse. With x0
    // at 40 and a scale of 2.5, time 10 lies at 65. chart_width must be the width given to
    // svg_chart, or the clock line drifts away from the bars.
    std::string out = "{\"end\":" + std::to_string(end) + ",\"x0\":" + std::to_string(plot_left) +
        ",\"scale\":" + std::to_string(units_to_pixels(end, chart_width)) +
        ",\"top\":" + std::to_string(first_lane_top) + ",\"axis_y\":" + std::to_string(axis_y) +
        ",\"bar_height\":" + std::to_string(bar_height) + ",\"io_bar_height\":" + std::to_string(io_bar_height) +
        ",\"io_row_most\":" + std::to_string(io_row_most) + ",\"reports\":[";
    // `lane` is where the current report's lanes begin in the flat list. Reports that draw 3, 1
    // and 2 lanes start at 0, 3 and 4.
    for (std::size_t i = 0, lane = 0; i < reports.size(); ++i) {
        if (i > 0)
            out += ',';
        // The stories are matched to the reports by position. The list may be shorter than the
        // reports, or empty; a report past its end gets an empty story.
        out += report_data(reports[i], std::span(places.bar_tops).subspan(lane, lanes_drawn(reports[i])),
                           i < stories.size() ? std::span(stories[i]) : std::span<const story_line>());
        // Advances by the lanes drawn, the I/O lane included. Counting processors alone would give
        // the next report the tops of this one's last bar.
        lane += lanes_drawn(reports[i]);
    }
    // Closes the list of reports and the page's object.
    return out += "]}";
}

// Whether every report is small enough to step through, and holds its
// table.
bool stepped(std::span<const report> reports)
{
    // One report that fails the test turns stepping off for the whole page, since the reports
    // share one clock and one script. The count of rows is compared with the summary because the
    // script draws states from the rows, and a report may state a count without holding that many.
    // For an empty list all_of gives true.
    return std::all_of(reports.begin(), reports.end(), [](const report& r) {
        return r.summary.processes <= most_stepped_processes &&
            static_cast<std::int64_t>(r.processes.size()) == r.summary.processes;
    });
}

// The SVG chart, inline: without its XML declaration, and named.
std::string inline_chart(std::span<const report> reports, double chart_width)
{
    // Given the same reports and width as page_data, so that the drawing and the numbers the
    // script works with describe the same picture.
    std::string svg = svg_chart(reports, chart_width);
    // Drops everything before the root element, as an XML declaration has no place inside an HTML
    // body. The text must contain "<svg": were it not found, the erase would empty the string and
    // the insert below would throw std::out_of_range.
    svg.erase(0, svg.find("<svg"));
    // 4 is the length of "<svg", so the attributes land directly after the tag's name; the leading
    // space separates them from it.
    svg.insert(4, " role=\"img\" aria-label=\"Gantt chart of the schedules\"");
    // The script finds the chart as "#chart svg". The class makes the box the positioned ancestor
    // of the clock's layer, which is laid over the chart from its top left corner.
    return "<div id=\"chart\" class=\"chart\">\n" + svg + "</div>\n";
}

// The buttons that move the clock, and the clock's time.
std::string controls()
{
    // The script attaches its handlers by these ids when it starts, so a renamed or removed button
    // stops it with an error before the first step is shown. The js-only class keeps the bar
    // hidden until the script marks the document as running. "time 0" stands until the first call
    // of show replaces it.
    return "<div id=\"controls\" class=\"js-only controls\" role=\"toolbar\" aria-label=\"Clock\">\n"
           "<button type=\"button\" id=\"to-start\" title=\"Home\">Start</button>\n"
           "<button type=\"button\" id=\"back\" title=\"Left arrow\">Back</button>\n"
           "<button type=\"button\" id=\"play\" aria-pressed=\"false\">Play</button>\n"
           "<button type=\"button\" id=\"forward\" title=\"Right arrow\">Forward</button>\n"
           "<button type=\"button\" id=\"to-end\" title=\"End\">End</button>\n"
           "<output id=\"clock-time\" aria-live=\"polite\">time 0</output>\n"
           "</div>\n"
           "<p class=\"js-only help\">The left and right arrow keys step the clock from one instant where "
           "something happens to the next, Home and End go to the start and the end, and a click on the "
           "chart sets the clock there. In a table, the up and down arrow keys point at a row.</p>\n";
}

// Beside the chart: what report `index` holds at the clock's instant,
// which the script fills in; for an extended report, the processes in I/O
// too.
std::string state_panel(const report& r, std::size_t index)
{
    // prepare looks the parts up as "state-" + index + "-" + name, so the suffixes below must
    // match the names it asks for, and the index must be the report's position in the JSON.
    const std::string id = "state-" + std::to_string(index);
    // A plain report has no such elements. The script then gets null for them and skips the I/O
    // lines, which is why this part can be left out while the others cannot.
    const std::string io =
        r.extended ? "<dt>in I/O (<span id=\"" + id + "-io-count\">0</span>)</dt><dd id=\"" + id + "-io\"></dd>\n" : "";
    return "<section class=\"state\" aria-labelledby=\"" + id + "-title\">\n<h2 id=\"" + id + "-title\">" +
        title_text(r) + "</h2>\n<dl>\n<dt>running</dt><dd id=\"" + id + "-running\"></dd>\n" +
        "<dt>ready queue (<span id=\"" + id + "-ready-count\">0</span>)</dt><dd><ol id=\"" + id +
        "-queue\" class=\"queue\"></ol></dd>\n" + io + "<dt>not arrived (<span id=\"" + id +
        "-waiting-count\">0</span>)</dt><dd id=\"" + id + "-waiting\"></dd>\n" + "<dt>done (<span id=\"" + id +
        "-done-count\">0</span>)</dt><dd id=\"" + id + "-done\"></dd>\n" + "<dt>events</dt><dd id=\"" + id +
        "-events\"></dd>\n</dl>\n</section>\n";
}

// The panels stand in the order of the reports, since a panel's number is how the script pairs it
// with its data. They are js-only, for without the script they would stay at their empty starting
// values.
std::string states_aside(std::span<const report> reports)
{
    std::string out = "<div id=\"states\" class=\"js-only states\">\n";
    for (std::size_t i = 0; i < reports.size(); ++i)
        out += state_panel(reports[i], i);
    return out + "</div>\n";
}

// The report's figures, as gantt prints them under its chart.
std::string figures_list(const charted_report& charted)
{
    std::string out = "<dl class=\"figure-list\">\n";
    // Names and values come ready as text and are escaped here. The div around a pair keeps name
    // and value together when the list wraps, as the list is a flex container.
    for (const figure_line& f : charted.figures)
        out += "<div><dt>" + markup_escaped(f.name) + "</dt><dd>" + markup_escaped(f.value) + "</dd></div>\n";
    return out + "</dl>\n";
}

// The report's rows, with a column for each process's state at the clock
// that the script fills in. The rows come in bodies of `rows_a_body`, each
// laid out apart from the others (see the style), so that a step redraws
// a few rows, not ten thousand.
constexpr std::size_t rows_a_body = 100;

// Row i is process i: the script changes the state of process p through rows[p], and reads the id
// back from the first cell under the pointer. The state cell has to be the last of its row,
// because the script reaches it as lastElementChild. The table must have at least one row, since
// the first body is opened inside the loop but closed after it; report_section checks this.
std::string process_table(const report& r, std::size_t index)
{
    // data-report leads the script from the box to its report. tabindex makes the box focusable,
    // without which it would get no arrow keys. The title stands inside a quoted attribute here,
    // so its escaping has to cover double quotes as well.
    std::string out = "<div class=\"rows\" role=\"region\" tabindex=\"0\" data-report=\"" + std::to_string(index) +
        "\" aria-label=\"table of " + title_text(r) + "\">\n<table id=\"table-" + std::to_string(index) +
        "\">\n<thead><tr><th scope=\"col\">ID</th><th scope=\"col\">AT</th><th scope=\"col\">BT</th>";
    // The same test guards the cell in the loop; the two must agree or the values slide under the
    // wrong headings.
    if (r.priorities)
        out += "<th scope=\"col\">PR</th>";
    out += "<th scope=\"col\">ET</th><th scope=\"col\">TAT</th><th scope=\"col\">WT</th>"
           "<th scope=\"col\" class=\"js-only\">state</th></tr></thead>\n";
    for (std::size_t i = 0; i < r.processes.size(); ++i) {
        const report_reader::process& row = r.processes[i];
        // At row 0 a body is opened; at 100, 200 and so on one is closed and the next opened. 250
        // rows make bodies of 100, 100 and 50, and exactly 200 make two, with no empty one at the
        // end, because a body is opened only when a row follows.
        if (i % rows_a_body == 0)
            out += i == 0 ? "<tbody>\n" : "</tbody>\n<tbody>\n";
        out += "<tr><td>" + std::to_string(i) + "</td><td>" + std::to_string(row.at) + "</td><td>" +
            std::to_string(row.bt) + "</td><td>";
        if (r.priorities)
            out += std::to_string(row.pr) + "</td><td>";
        // The last cell is left empty for the script, which writes the state's name into it and
        // sets the row's class.
        out += std::to_string(row.et) + "</td><td>" + std::to_string(row.tat()) + "</td><td>" +
            std::to_string(row.wt()) + "</td><td class=\"js-only\"></td></tr>\n";
    }
    return out + "</tbody>\n</table>\n</div>\n";
}

// A report's section under the chart: its title, its figures and, when
// the page steps, its table.
std::string report_section(const charted_report& charted, std::size_t index, bool with_table)
{
    // `source` is followed without a test, so a charted report must point at a report that is
    // still alive.
    const report& r = *charted.source;
    const std::string id = "report-" + std::to_string(index);
    std::string out = "<section class=\"report\" id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n<h2 id=\"" +
        id + "-title\">" + title_text(r) + "</h2>\n" + figures_list(charted);
    // A report without rows gets no table. The script allows for that: prepare finds no element,
    // uses an empty list of rows, and the panel works without them.
    if (with_table && !r.processes.empty())
        out += process_table(r, index);
    return out + "</section>\n";
}

// The comparison, a row a report and a column a figure.
std::string comparison_table(const comparison_model& compared)
{
    // The cells are written as the model gives them; the marks this heading speaks of must already
    // be in their text.
    std::string out = "<section class=\"report\" aria-labelledby=\"comparison-title\">\n<h2 "
                      "id=\"comparison-title\">comparison (* marks the best of each column)</h2>\n"
                      "<table class=\"comparison\">\n<thead><tr>";
    for (const std::string& heading : compared.cells.headings)
        out += "<th scope=\"col\">" + markup_escaped(heading) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    // Cells are placed by position, so a row needs as many cells as there are headings for the
    // columns to line up.
    for (const std::vector<std::string>& row : compared.cells.rows) {
        out += "<tr>";
        // The first cell names the report its row belongs to, so it is marked up as the row's
        // header and aligned to the left by the style.
        for (std::size_t c = 0; c < row.size(); ++c)
            out += (c == 0 ? "<th scope=\"row\">" : "<td>") + markup_escaped(row[c]) + (c == 0 ? "</th>" : "</td>");
        out += "</tr>\n";
    }
    return out + "</tbody>\n</table>\n</section>\n";
}

// The page's script; with an extended report, its additions before the
// first step is shown, inside the script's function.
std::string script_of(bool extended)
{
    // A copy, so that the insertion leaves the shared constant as it is.
    std::string script(page_script);
    // rfind is needed because the same text also occurs earlier, where play starts over from the
    // end; the last occurrence is the script's closing call. Inserted there, the additions lie
    // inside the script's function, see its variables, and have run before anything is drawn. If
    // that closing statement were reworded, the additions would go to the wrong place.
    if (extended)
        script.insert(script.rfind("show(0);"), extended_script);
    return script;
}

// The page's head: no connection allowed, the style inline.
std::string head(bool extended)
{
    // The policy denies loading by default and then admits inline style and script, which the page
    // needs because it carries both within itself. Anything fetched from elsewhere, such as a
    // font, an image or a script file, would be blocked until the policy names it.
    return std::string("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>Gantt chart</title>\n<style>") +
        page_style + (extended ? extended_style : "") + "</style>\n</head>\n<body>\n<h1>Gantt chart</h1>\n";
}

// Takes the counts from the summaries, not the rows, because a report need not hold a row for
// every process it counts. With no reports the result is 0.
std::int64_t most_processes(std::span<const report> reports)
{
    std::int64_t most = 0;
    for (const report& r : reports)
        most = std::max(most, r.summary.processes);
    return most;
}

// What the page says about the ready queue's order, or why it does not
// step.
std::string notes(std::span<const report> reports, bool steps)
{
    if (!steps)
        return "<p class=\"note\" id=\"overview-note\">This page shows the overview and the figures only: "
               "stepping through time and the tables are for reports of at most " +
            std::to_string(most_stepped_processes) + " processes, and a report here has more (" +
            std::to_string(most_processes(reports)) + ").</p>\n";
    // This text describes how the script's readyQueue sorts, so the two have to change together.
    // It packs time and id into one number, since * n + id: with 10 processes, process 7 ready
    // since 4 gives 47, from which dividing by 10 gives back 4 and remainder 7. The paragraph is
    // js-only because the queue it explains is too.
    return "<p class=\"js-only note\" id=\"queue-note\">The ready queue is listed by the time each process "
           "last became ready (its arrival, or the end of its last slice), then by id. The report does not "
           "carry the order in which the policy kept its queue; schedsim's story does, at each decision, "
           "and a report given with its story (gantt --story) shows it among the events.</p>\n";
}

} // namespace

// Assembles the page from top to bottom. The sections, the panels, the JSON and the stories are
// paired by a report's position alone, so all of them must keep the order of `reports`.
std::string html_page(std::span<const report> reports, double chart_width,
                      std::span<const std::vector<story_line>> stories)
{
    // Built once and shared by the report sections, the comparison and the script's data, so that
    // their figures and positions come from the same model.
    const chart_model model = model_of(reports);
    // Decides on the controls, the panels, the tables, the data and the script together. The
    // script looks up the controls and panels without testing for them, so it must not be written
    // on a page that lacks them.
    const bool steps = stepped(reports);
    // One extended report brings the additions in for the whole page. Plain reports still work
    // with them, because their slices fall back to the kind "run", which the replaced stateOf
    // treats as the first one did.
    const bool extended = std::any_of(reports.begin(), reports.end(), [](const report& r) { return r.extended; });
    std::string out = head(extended);
    out += notes(reports, steps);
    if (steps)
        out += controls();
    // The stage is opened here and closed after the optional panels, so the chart and the panels
    // are laid out side by side when both are there.
    out += "<div class=\"stage\">\n" + inline_chart(reports, chart_width);
    if (steps)
        out += states_aside(reports);
    out += "</div>\n";
    // The index passed on becomes the table's id and its data-report, with which the script picks
    // from its own list of reports; the model must therefore list its charted reports in the order
    // of `reports`.
    for (std::size_t i = 0; i < model.charted.size(); ++i)
        out += report_section(model.charted[i], i, steps);
    if (model.compared)
        out += comparison_table(*model.compared);
    // Placed at the end of the body because the script runs as soon as it is parsed and needs the
    // chart, the panels and the tables to exist. The data comes first for the same reason. Its
    // type keeps the browser from executing it; the script reads it as text.
    if (steps)
        out += "<script type=\"application/json\" id=\"gantt-data\">" +
            page_data(reports, stories, model, chart_width) + "</script>\n<script>" + script_of(extended) +
            "</script>\n";
    return out + "</body>\n</html>\n";
}

namespace {

// What a page with an extended report adds to the style and the script:
// a row's colour for a process in I/O, and the state of a process in the
// slices of every kind, with the switch a processor is in, if any, left in
// `switching`. The later declaration of `stateOf` is the one the script
// calls.
const char* const extended_style = "tr.s4{background:#d7eef9}\n";
// Two function declarations of one name in the same function leave the later one in force from the
// start, so showReport needs no change to call this. It must keep codes 0 to 3 as they are; the
// pushed name becomes STATES[4]. `switching` is reset on each call because showReport reads it
// after each process. Ends are exclusive: with I/O from 5 to 9 the process is in I/O at 6, and at
// 9 it is ready unless another slice starts there.
const char* const extended_script = R"js(STATES.push("in I/O");
function stateOf(R, p, t) {
  switching = -1;
  if (t < R.r.at[p]) return 0;
  if (t >= R.r.et[p]) return 3;
  let lo = R.first[p], hi = R.first[p + 1];
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (R.start[R.own[mid]] <= t) lo = mid + 1; else hi = mid;
  }
  const last = lo > R.first[p] ? R.own[lo - 1] : -1;
  if (last >= 0 && t < R.end[last]) {
    // Through its switch a process is still ready; in I/O, neither.
    if (R.kind[last] === "io") { slice = last; return 4; }
    if (R.kind[last] === "switch") { since = R.start[last]; switching = last; return 1; }
    slice = last; return 2;
  }
  since = last >= 0 ? Math.max(R.r.at[p], R.end[last]) : R.r.at[p];
  return 1;
}
)js";

// The classes s0 to s3 are the codes stateOf returns, set on the rows by showReport. The js-only
// rule hides the script's parts until it adds "js" to the root element. The 175em a body is given
// before it is laid out is about the height of 100 rows, each of 1.5em text, .2em padding and a
// thin border, so it goes with rows_a_body; a poor match would make the scroll bar jump.
const char* const page_style = R"css(
body{font-family:sans-serif;color:#1a1a1a;background:#fff;margin:1em}
h1{font-size:1.4em;margin:0 0 .5em}
h2{font-size:1.1em;margin:.8em 0 .3em}
html:not(.js) .js-only{display:none}
.note,.help{max-width:60em}
.controls{display:flex;flex-wrap:wrap;gap:.4em;align-items:center;margin:.5em 0}
button{font:inherit;color:#1a1a1a;background:#f0f0f0;border:1px solid #555;border-radius:4px;padding:.3em .8em;cursor:pointer}
button:hover{background:#e0e0e0}
button[aria-pressed="true"]{background:#1a1a1a;color:#fff}
#clock-time{font-weight:bold;margin-left:.6em}
:focus-visible{outline:3px solid #1b4dd8;outline-offset:2px}
.stage{display:flex;gap:1em;align-items:flex-start}
.chart{flex:0 1 auto;min-width:0;overflow-x:auto;position:relative}
.clock-layer{position:absolute;left:0;top:0;pointer-events:none}
.chart svg{display:block}
.states{flex:0 0 20em}
@media (max-width:60em){.stage{flex-wrap:wrap}.states{flex:1 1 100%}}
.state{border:1px solid #999;border-radius:4px;padding:.2em .8em;margin-bottom:.6em}
.state h2{font-size:1em}
.state dl{display:grid;grid-template-columns:auto 1fr;gap:.2em .7em;margin:.4em 0}
.state dt{font-weight:bold}
.state dd{margin:0;overflow-wrap:anywhere}
.queue{margin:0;padding-left:1.6em}
.figure-list{display:flex;flex-wrap:wrap;gap:.2em 1.6em;margin:.3em 0}
.figure-list dt{display:inline;font-weight:bold}
.figure-list dd{display:inline;margin:0 0 0 .4em}
.rows{max-height:24em;overflow:auto;scrollbar-gutter:stable;display:inline-block;border:1px solid #999}
table{border-collapse:collapse}
th,td{padding:.1em .7em;text-align:right;border-bottom:1px solid #ddd}
.comparison th[scope="row"]{text-align:left}
.comparison thead th{border-bottom:2px solid #555}
/* A report's table as a grid of rows, its bodies of rows laid out each on
   its own and not at all off screen: a step changes a few cells, and the
   browser lays out their body alone. */
.rows table,.rows thead,.rows tbody{display:block}
.rows thead{position:sticky;top:0;background:#fff;border-bottom:2px solid #555;z-index:1}
.rows tbody{content-visibility:auto;contain-intrinsic-block-size:auto 175em}
.rows tr{display:grid;grid-auto-flow:column;grid-auto-columns:7em;line-height:1.5}
tr.s0{color:#555}
tr.s1{background:#fff4ce}
tr.s2{background:#d4edda;font-weight:bold}
tr.s3{background:#eee}
tr.pointed{background:#cfe3ff;outline:2px solid #000;outline-offset:-2px}
.clock{transition:transform .25s ease-out}
.clock line{stroke:#b71c1c;stroke-width:2}
.clock text{fill:#b71c1c;font-size:12px;font-weight:bold}
.hl rect{fill:none}
@media (prefers-reduced-motion:reduce){.clock{transition:none}}
@media print{
.controls,.help,.states,.js-only,.clock,.hl{display:none!important}
.rows{max-height:none;overflow:visible;border:0}
.rows thead{position:static}
.rows tbody{content-visibility:visible}
tr{break-inside:avoid}
.chart{overflow:visible}
}
)css";

// prepare groups slices by process with a counting sort: slice ids 0, 1, 0 give first = [0,2,3]
// and own = [0,2,1], so process 0 owns slices 0 and 2. Ids must lie between 0 and n - 1. show then
// clamps the time, and showReport asks stateOf about each process, reading `slice` and `since`
// before the next call overwrites them. A row is touched only when its code changes; codes from 5
// up mean running on lane code - 5, so a move between processors counts as a change too.
const char* const page_script = R"js(
"use strict";
(function () {
const data = JSON.parse(document.getElementById("gantt-data").textContent);
document.documentElement.classList.add("js");
const NS = "http://www.w3.org/2000/svg";
const svg = document.querySelector("#chart svg");
const STATES = ["not arrived", "ready", "running", "done"];
const LISTED = 20; // names listed in a state's line before "and N more"
const reduced = window.matchMedia("(prefers-reduced-motion: reduce)");
const x = t => data.x0 + t * data.scale;

// A report's schedule, indexed: its slices as columns, and each process's
// slices in time order (own[first[p]] to own[first[p + 1] - 1]).
function prepare(r, index) {
  const f = r.slice_fields, stride = f.length, count = r.slices.length / stride;
  const column = (name, fallback) => {
    const at = f.indexOf(name), out = new Array(count);
    for (let i = 0; i < count; ++i) out[i] = at < 0 ? fallback : r.slices[i * stride + at];
    return out;
  };
  const n = r.at.length, id = column("id", -1);
  const first = new Int32Array(n + 1), own = new Int32Array(count);
  for (let i = 0; i < count; ++i) ++first[id[i] + 1];
  for (let p = 0; p < n; ++p) first[p + 1] += first[p];
  const fill = first.slice(0, n);
  for (let i = 0; i < count; ++i) own[fill[id[i]]++] = i;
  const table = document.getElementById("table-" + index);
  const panel = name => document.getElementById("state-" + index + "-" + name);
  const R = {
    r, index, n, count, id, first, own,
    start: column("start", 0), end: column("end", 0), lane: column("lane", 0), kind: column("kind", "run"),
    state: new Int32Array(n).fill(-1),
    rows: table ? table.querySelectorAll("tbody tr") : [],
    running: panel("running"), queue: panel("queue"), readyCount: panel("ready-count"),
    waiting: panel("waiting"), waitingCount: panel("waiting-count"),
    io: panel("io"), ioCount: panel("io-count"),
    done: panel("done"), doneCount: panel("done-count"), events: panel("events"),
  };
  R.byLane = laneIndex(R);
  // On the I/O lane, a row a process, as the chart draws them.
  R.ioRow = new Int32Array(n).fill(-1);
  R.ioHeight = 0;
  if (r.io_rows) {
    r.io_rows.forEach((p, row) => { R.ioRow[p] = row; });
    R.ioHeight = Math.min(data.io_row_most, data.io_bar_height / Math.max(r.io_rows.length, 1));
  }
  return R;
}
// Whether lane `lane` of R is its I/O lane drawn a row a process.
function ioRows(R, lane) { return R.r.io_rows && lane === R.r.lanes.length; }
// The top of slice i's rectangle and its height, as the chart draws it.
function sliceBox(R, i) {
  const top = R.r.bar_top[R.lane[i]];
  if (!ioRows(R, R.lane[i])) return [top, data.bar_height];
  return [top + R.ioRow[R.id[i]] * R.ioHeight, Math.max(R.ioHeight - 1, 1)];
}

// Each lane's slices in the order of their starts, with the farthest any
// of them reaches up to each one (a slice at least a pixel wide), so that
// the slice under the pointer is found exactly on any number of lanes: a
// binary search for the last start at or before the time, then back only
// while an earlier slice may still reach past it. A processor's slices
// overlap only where one is drawn wider than it lasts (a burst of 0 beside
// the next slice), so the walk back is a step or two.
function laneIndex(R) {
  const lanes = R.r.bar_top.map(() => []);
  for (let i = 0; i < R.count; ++i) if (lanes[R.lane[i]]) lanes[R.lane[i]].push(i);
  return lanes.map(list => {
    const reach = new Float64Array(list.length);
    let farthest = -Infinity;
    list.forEach((i, k) => { farthest = Math.max(farthest, shownEnd(R, i)); reach[k] = farthest; });
    return {list, reach};
  });
}
// Where a slice ends as drawn: at least a pixel after its start.
function shownEnd(R, i) { return Math.max(R.end[i], R.start[i] + 1 / data.scale); }
const reports = data.reports.map(prepare);

// Every instant where something happens, in time order.
const instants = (() => {
  const set = new Set([0, data.end]);
  for (const R of reports) {
    for (let p = 0; p < R.n; ++p) { set.add(R.r.at[p]); set.add(R.r.et[p]); }
    for (let i = 0; i < R.count; ++i) { set.add(R.start[i]); set.add(R.end[i]); }
    for (const e of R.r.events) set.add(e.time);
  }
  return Array.from(set).sort((a, b) => a - b);
})();

// Process p at time t: its state, and with it the slice it runs or since
// when it has been ready, left in `slice` and `since` (no array a process,
// for the collector to reclaim at every step). Just after t's changes: a
// slice from s to e runs over s <= t < e, and a process is done from its
// completion on.
let slice = -1, since = 0, switching = -1;
function stateOf(R, p, t) {
  if (t < R.r.at[p]) return 0;
  if (t >= R.r.et[p]) return 3;
  let lo = R.first[p], hi = R.first[p + 1];
  while (lo < hi) { // the first of p's slices that starts after t
    const mid = (lo + hi) >> 1;
    if (R.start[R.own[mid]] <= t) lo = mid + 1; else hi = mid;
  }
  const last = lo > R.first[p] ? R.own[lo - 1] : -1;
  if (last >= 0 && t < R.end[last]) { slice = last; return 2; }
  since = last >= 0 ? Math.max(R.r.at[p], R.end[last]) : R.r.at[p];
  return 1;
}

function names(list, total) {
  if (total === 0) return "none";
  const shown = list.map(p => "P" + p).join(", ");
  return total > list.length ? shown + " and " + (total - list.length) + " more" : shown;
}

// The ready queue in its order: by since, then by id, as one number each
// (since * n + id, exact in a double) sorted as numbers.
function readyQueue(R, keys, count) {
  const order = keys.subarray(0, count).sort();
  return Array.from(order.subarray(0, LISTED), key => [Math.floor(key / R.n), key % R.n]);
}

function showReport(R, t) {
  const keys = R.keys || (R.keys = new Float64Array(R.n));
  const running = [], waiting = [], done = [], io = [];
  let readyCount = 0, waitingCount = 0, doneCount = 0, ioCount = 0;
  const several = R.r.lanes.length > 1;
  for (let p = 0; p < R.n; ++p) {
    const s = stateOf(R, p, t);
    if (s === 0 && waitingCount++ < LISTED) waiting.push(p);
    if (s === 1) keys[readyCount++] = since * R.n + p;
    if (s === 1 && switching >= 0) running.push(switching);
    if (s === 2) running.push(slice);
    if (s === 3 && doneCount++ < LISTED) done.push(p);
    if (s === 4 && ioCount++ < LISTED) io.push(slice);
    // A row's state, with several processors which one it runs on.
    const code = s === 2 && several ? 5 + R.lane[slice] : s;
    if (code !== R.state[p]) {
      R.state[p] = code;
      const row = R.rows[p];
      if (row) {
        row.className = "s" + s + (row === pointedRow ? " pointed" : "");
        row.lastElementChild.textContent = STATES[s] + (code > 4 ? " on " + R.r.lanes[R.lane[slice]] : "");
      }
    }
  }
  R.running.textContent = R.r.lanes.map((name, lane) => {
    const i = running.find(k => R.lane[k] === lane);
    return name + ": " + (i === undefined ? (t >= data.end ? "done" : "idle") :
      (R.kind[i] === "switch" ? "switching to P" : "P") + R.id[i] + " (" + R.start[i] + " to " + R.end[i] + ")");
  }).join("; ");
  R.readyCount.textContent = readyCount;
  const items = readyQueue(R, keys, readyCount).map(([from, p]) => {
    const li = document.createElement("li");
    li.textContent = "P" + p + ", ready since " + from;
    return li;
  });
  if (readyCount > LISTED) {
    const li = document.createElement("li");
    li.textContent = "and " + (readyCount - LISTED) + " more";
    items.push(li);
  }
  R.queue.replaceChildren(...items);
  R.waitingCount.textContent = waitingCount;
  R.waiting.textContent = names(waiting, waitingCount);
  R.doneCount.textContent = doneCount;
  R.done.textContent = names(done, doneCount);
  if (R.io) {
    R.ioCount.textContent = ioCount;
    R.io.textContent = ioCount === 0 ? "none" : io.map(i => "P" + R.id[i] + " (" + R.start[i] + " to " + R.end[i] + ")").join(", ") +
      (ioCount > io.length ? " and " + (ioCount - io.length) + " more" : "");
  }
  showEvents(R, t);
}

// The events of the report's story at t, each in its words, the reason
// for a decision among them: the first of them found by a binary search,
// for they come in time order.
function showEvents(R, t) {
  const events = R.r.events;
  if (events.length === 0) { R.events.textContent = "this report carries none"; return; }
  let lo = 0, hi = events.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (events[mid].time < t) lo = mid + 1; else hi = mid; }
  let last = lo;
  while (last < events.length && events[last].time === t) ++last;
  if (last === lo) { R.events.textContent = "none at this instant"; return; }
  const items = events.slice(lo, Math.min(last, lo + LISTED)).map(e => {
    const li = document.createElement("li");
    li.textContent = e.text;
    return li;
  });
  if (last - lo > LISTED) {
    const li = document.createElement("li");
    li.textContent = "and " + (last - lo - LISTED) + " more";
    items.push(li);
  }
  const list = document.createElement("ol");
  list.className = "queue";
  list.append(...items);
  R.events.replaceChildren(list);
}

// The clock line and its time, drawn over the chart.
const clock = document.createElementNS(NS, "g");
clock.setAttribute("class", "clock");
clock.setAttribute("aria-hidden", "true");
const line = document.createElementNS(NS, "line");
line.setAttribute("x1", data.x0); line.setAttribute("x2", data.x0);
line.setAttribute("y1", data.top + 8); line.setAttribute("y2", data.axis_y + 6);
const label = document.createElementNS(NS, "text");
label.setAttribute("x", data.x0); label.setAttribute("y", 18); label.setAttribute("text-anchor", "middle");
clock.append(line, label);
const marks = document.createElementNS(NS, "g");
marks.setAttribute("class", "hl");
svg.append(marks);
// The clock in a layer of its own over the chart: a step moves it without
// laying out the chart's thousands of elements again.
const layer = document.createElementNS(NS, "svg");
for (const name of ["width", "height", "viewBox"]) layer.setAttribute(name, svg.getAttribute(name));
layer.setAttribute("class", "clock-layer");
layer.setAttribute("aria-hidden", "true");
layer.append(clock);
svg.after(layer);

let now = 0;
const output = document.getElementById("clock-time");
function show(t) {
  const began = performance.now();
  now = Math.min(Math.max(t, 0), data.end);
  for (const R of reports) showReport(R, now);
  clock.style.transform = "translateX(" + (now * data.scale) + "px)";
  label.textContent = now;
  const i = instantIndex(now), step = instants[i] === now ? i : -1;
  output.textContent = "time " + now + (step >= 0 ? " (instant " + (step + 1) + " of " + instants.length + ")" : "");
  window.ganttLastStepMs = performance.now() - began;
}

// The first instant after t, or the last before it.
function nextInstant(t) {
  let lo = 0, hi = instants.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (instants[mid] <= t) lo = mid + 1; else hi = mid; }
  return lo < instants.length ? instants[lo] : data.end;
}
function instantIndex(t) {
  let lo = 0, hi = instants.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (instants[mid] < t) lo = mid + 1; else hi = mid; }
  return lo;
}
function previousInstant(t) {
  let lo = 0, hi = instants.length;
  while (lo < hi) { const mid = (lo + hi) >> 1; if (instants[mid] < t) lo = mid + 1; else hi = mid; }
  return lo > 0 ? instants[lo - 1] : 0;
}
const forward = () => show(nextInstant(now));
const back = () => show(previousInstant(now));

let timer = 0;
const play = document.getElementById("play");
function stop() {
  clearInterval(timer); timer = 0;
  play.textContent = "Play"; play.setAttribute("aria-pressed", "false");
}
function start() {
  if (now >= data.end) show(0);
  // Reduced motion: the line jumps rather than glides, and more slowly.
  timer = setInterval(() => { if (now >= data.end) stop(); else forward(); }, reduced.matches ? 1500 : 600);
  play.textContent = "Pause"; play.setAttribute("aria-pressed", "true");
}
play.addEventListener("click", () => (timer ? stop() : start()));
document.getElementById("to-start").addEventListener("click", () => show(0));
document.getElementById("back").addEventListener("click", back);
document.getElementById("forward").addEventListener("click", forward);
document.getElementById("to-end").addEventListener("click", () => show(data.end));

// Pointing: a row highlights its process's slices, a slice its row.
let pointedRow = null;
function point(R, p) {
  if (pointedRow) pointedRow.classList.remove("pointed");
  marks.replaceChildren();
  pointedRow = null;
  if (!R || p < 0) return;
  pointedRow = R.rows[p] || null;
  if (pointedRow) pointedRow.classList.add("pointed");
  for (let k = R.first[p]; k < R.first[p + 1]; ++k) {
    const i = R.own[k], left = x(R.start[i]), width = Math.max((R.end[i] - R.start[i]) * data.scale, 2);
    for (const [colour, thickness] of [["#ffffff", 5], ["#000000", 2]]) {
      const rect = document.createElementNS(NS, "rect");
      rect.setAttribute("x", left); rect.setAttribute("width", width);
      const [top, height] = sliceBox(R, i);
      rect.setAttribute("y", top); rect.setAttribute("height", height);
      rect.setAttribute("stroke", colour); rect.setAttribute("stroke-width", thickness);
      marks.append(rect);
    }
  }
}
function chartPoint(event) {
  const p = svg.createSVGPoint();
  p.x = event.clientX; p.y = event.clientY;
  return p.matrixTransform(svg.getScreenCTM().inverse());
}
// The slice under a point of the chart: [report, slice], or null. On the
// I/O lane, a row a process (as the chart draws them), the row says whose.
function sliceAt(at) {
  const t = (at.x - data.x0) / data.scale;
  for (const R of reports) {
    const lane = R.r.bar_top.findIndex((top, k) =>
      at.y >= top && at.y <= top + (ioRows(R, k) ? R.r.io_rows.length * R.ioHeight : data.bar_height));
    if (lane < 0) continue;
    const rows = R.r.io_rows;
    if (ioRows(R, lane)) {
      const row = Math.floor((at.y - R.r.bar_top[lane]) / R.ioHeight);
      const p = rows[Math.min(Math.max(row, 0), rows.length - 1)];
      for (let k = R.first[p]; k < R.first[p + 1]; ++k) {
        const i = R.own[k];
        if (R.lane[i] === lane && R.start[i] <= t && t < shownEnd(R, i)) return [R, i];
      }
      continue;
    }
    const {list, reach} = R.byLane[lane];
    let lo = 0, hi = list.length;
    while (lo < hi) { const mid = (lo + hi) >> 1; if (R.start[list[mid]] <= t) lo = mid + 1; else hi = mid; }
    for (let k = lo - 1; k >= 0 && reach[k] > t; --k)
      if (t < shownEnd(R, list[k])) return [R, list[k]];
  }
  return null;
}

svg.addEventListener("mousemove", event => {
  const found = sliceAt(chartPoint(event));
  if (!found) { point(null, -1); return; }
  const [R, i] = found;
  if (pointedRow !== (R.rows[R.id[i]] || null) || !pointedRow) point(R, R.id[i]);
});
svg.addEventListener("mouseleave", () => point(null, -1));
svg.addEventListener("click", event => {
  const at = chartPoint(event);
  if (at.x >= data.x0 - 4 && at.x <= x(data.end) + 4) show(Math.round((at.x - data.x0) / data.scale));
});
for (const box of document.querySelectorAll(".rows")) {
  const R = reports[Number(box.dataset.report)];
  const body = box.querySelector("table");
  const rowIndex = row => Number(row.cells[0].textContent); // the process's id
  body.addEventListener("mouseover", event => {
    const row = event.target.closest("tbody tr");
    if (row && row !== pointedRow) point(R, rowIndex(row));
  });
  body.addEventListener("mouseleave", () => point(null, -1));
  box.addEventListener("keydown", event => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const at = pointedRow && body.contains(pointedRow) ? rowIndex(pointedRow) : -1;
    const p = Math.min(Math.max(at + (event.key === "ArrowDown" ? 1 : -1), 0), R.n - 1);
    point(R, p);
    if (pointedRow) pointedRow.scrollIntoView({block: "nearest"});
  });
  box.addEventListener("blur", () => point(null, -1));
}

document.addEventListener("keydown", event => {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const move = {ArrowRight: forward, ArrowLeft: back, Home: () => show(0), End: () => show(data.end)}[event.key];
  if (!move) return;
  event.preventDefault();
  move();
});
show(0);
})();
)js";

} // namespace

} // namespace gantt
