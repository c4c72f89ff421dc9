// The report reader and gantt's charts on any bytes, against the report model:
// the reader accepts exactly the reports the model accepts, refuses the
// others at the line the model names, and gives the model's figures and
// runs; every report it accepts is drawn, alone and beside a copy, in text
// (full and compact) at a width taken from the input and in SVG, and the
// drawings keep their shape, a wrapped chart's rows too. The input's
// digits also make a batch, whose fcfs and sjf reports, as written and
// with a few completion times moved, go through the same checks: mutated
// text is seldom a valid report, and these are valid or wrong in their
// times. The input cut short after one of its lines is read by both too.
// The model's own slices section is held to the rows' runs on the
// same reports. schedsim's extended reports (among the seeds) are held to
// the model as well: their slices, processors and switching time.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gantt/svg_chart.h"
#include "gantt/text_chart.h"
#include "message/message.h"
#include "report_reader/report.h"
#include "tests/oracle/moved_report.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/refused_line.h"
#include "tests/oracle/report_model.h"

namespace {

const std::string title = "report.txt";
const std::string copy_title = "copy.txt";

[[noreturn]] void fault(const std::string& what, std::string_view text)
{
    std::fprintf(stderr, "gantt_fuzz: %s\n--- on ---\n%.*s\n--- end ---\n", what.c_str(), static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

// The line that "TITLE:LINE: ..." names.
std::int64_t named_line(const std::string& message, std::string_view text)
{
    const std::optional<std::int64_t> line = model::refused_line(message, title);
    if (!line)
        fault("a refusal without the name and the line: " + message, text);
    return *line;
}

bool near(double a, double b)
{
    const double scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) <= scale * 1e-12;
}

void check_figures(const report_reader::report& got, const model::report_reading& want, std::string_view text)
{
    const report_reader::figures& f = got.summary;
    const model::report_figures& m = want.figures;
    if (f.processes != m.processes || f.makespan != m.makespan || f.busy != m.busy || f.idle != m.idle ||
        (got.extended ? static_cast<std::int64_t>(got.processors.size()) : 1) != m.processors)
        fault("the counts differ", text);
    if (f.utilisation.has_value() != m.utilisation.has_value() || f.throughput.has_value() != m.throughput.has_value())
        fault("the rates are defined differently", text);
    if (m.utilisation && (!near(*f.utilisation, *m.utilisation) || !near(*f.throughput, *m.throughput)))
        fault("the rates differ", text);
    // The averages exactly, as the averages line prints them.
    if (f.average_turnaround != m.average_turnaround || f.average_waiting != m.average_waiting)
        fault("the averages differ", text);
    if (f.longest_wait != m.longest_wait || f.longest_waiter != m.longest_waiter)
        fault("the longest wait differs", text);
    if (got.runs.size() != want.runs.size())
        fault("the number of runs differs", text);
    for (std::size_t i = 0; i < want.runs.size(); ++i) {
        const report_reader::run& r = got.runs[i];
        if (model::report_run{r.start, r.end, r.id, r.arrival} != want.runs[i])
            fault("run " + std::to_string(i) + " differs", text);
    }
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        lines.push_back(text.substr(0, newline));
        if (newline == std::string_view::npos)
            break;
        text.remove_prefix(newline + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The characters of a line of UTF-8: its bytes but the ones that carry a
// character on.
std::size_t characters(std::string_view line)
{
    return static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// What holds of every text chart: whole lines, each within the width, the
// comparison's too, none ending in a blank; a chart for each report under
// its title (which the waits' picture may show again), the number of
// processes in its figures (carried on to the next line when the width is
// short). A labelled bar's rows, and the compact form, are checked apart.
void check_text(const std::string& chart, int width, std::size_t reports, const report_reader::report& r,
                std::string_view text)
{
    if (chart.empty() || chart.back() != '\n')
        fault("a text chart that does not end a line", text);
    const std::vector<std::string_view> lines = lines_of(chart);
    std::size_t titles = 0;
    std::size_t counts = 0;
    bool in_comparison = false;
    const std::string processes = std::to_string(r.summary.processes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("comparison ("))
            in_comparison = true;
        if (characters(line) > static_cast<std::size_t>(width))
            fault("a line wider than " + std::to_string(width) + ": " + std::string(line), text);
        if (line.ends_with(' '))
            fault("a line that ends in a blank: \"" + std::string(line) + "\"", text);
        titles += !in_comparison && (line == title || line == copy_title);
        // Its value on the line, or, broken at the width, on the next.
        if (!in_comparison && (line == "  processes" || line.starts_with("  processes "))) {
            const std::string_view value = trimmed(line.substr(11));
            counts += (value.empty() && i + 1 < lines.size() ? trimmed(lines[i + 1]) : value) == processes;
        }
        for (const char c : line)
            if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
                fault("a control byte in a text chart", text);
    }
    if (titles < reports || counts != reports)
        fault("a chart without its title or figures:\n" + chart, text);
    if (in_comparison != (reports > 1))
        fault("a comparison for one report, or none for two", text);
}

// What holds of the rows of a labelled bar: each over its axis, each
// boundary's time starting under it, the times never going back, from row
// to row of a chart as well; a row ending in '>' is carried on by the next,
// which begins with '>'.
void check_rows(const std::string& chart, std::string_view text)
{
    const std::vector<std::string_view> lines = lines_of(chart);
    std::int64_t last = -1;
    bool carried = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const bool bar = line.starts_with("|P") || line.starts_with("|idle") || line.starts_with(">");
        if (!bar) {
            if (!line.empty() && line[0] != ' ' && (line[0] < '0' || line[0] > '9'))
                last = -1; // a title: another chart
            continue;
        }
        if (line.starts_with(">") != carried)
            fault("a row carried on where none was cut, or cut and not carried on:\n" + chart, text);
        carried = line.ends_with(">");
        if (i + 1 == lines.size() || lines[i + 1].empty() || lines[i + 1][0] < '0' || lines[i + 1][0] > '9')
            fault("a row without its axis:\n" + chart, text);
        const std::string_view axis = lines[++i];
        // Each boundary's time starts under it.
        for (std::size_t at = 0; at < line.size(); ++at)
            if ((line[at] == '|' || line[at] == '>') &&
                (at >= axis.size() || axis[at] < '0' || axis[at] > '9' || (at > 0 && axis[at - 1] != ' ')))
                fault("a boundary without its time under it:\n" + chart, text);
        for (std::size_t at = 0; at < axis.size();) {
            if (axis[at] == ' ') {
                ++at;
                continue;
            }
            std::int64_t time = 0;
            for (; at < axis.size() && axis[at] != ' '; ++at)
                time = time * 10 + (axis[at] - '0');
            if (time < last)
                fault("an axis whose times go back:\n" + chart, text);
            last = time;
        }
    }
    if (carried)
        fault("a last row cut:\n" + chart, text);
}

// The compact form: each line within the width, none ending in a blank,
// no figures under the charts, and the figures' table after them.
void check_compact(const std::string& chart, int width, std::size_t reports, std::string_view text)
{
    for (const std::string_view line : lines_of(chart))
        if (characters(line) > static_cast<std::size_t>(width) || line.ends_with(' '))
            fault("a compact line too wide or ending in a blank: \"" + std::string(line) + "\"", text);
    const std::size_t table = chart.find(reports > 1 ? "\ncomparison (" : "\nfigures\n");
    if (table == std::string::npos)
        fault("a compact chart without its table:\n" + chart, text);
    if (chart.substr(0, table).find("\n  processes") != std::string::npos)
        fault("figures under a compact chart", text);
    check_rows(chart, text);
}

void check_svg(const std::string& svg, std::string_view text)
{
    if (!svg.starts_with("<?xml") || !svg.ends_with("</svg>\n"))
        fault("an SVG document cut short", text);
    if (svg.find("nan") != std::string::npos || svg.find("inf") != std::string::npos)
        fault("a number that is not one in the SVG", text);
}

// FNV-1a: the choices a run makes, taken from the bytes of the input.
std::uint32_t hash_of(std::string_view text)
{
    std::uint32_t hash = 2166136261U;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    return hash;
}

// A width from 20 to 1000.
int width_of(std::string_view text)
{
    return gantt::least_width + static_cast<int>(hash_of(text) % (gantt::most_width - gantt::least_width + 1));
}

void draw(const report_reader::report& r, std::string_view text)
{
    const int width = width_of(text);
    const std::string alone = gantt::text_chart({&r, 1}, width);
    check_text(alone, width, 1, r, text);
    report_reader::report copy = r;
    copy.title = copy_title;
    const report_reader::report both[] = {r, copy};
    const std::string pair = gantt::text_chart(both, width);
    check_text(pair, width, 2, r, text);
    // A copy changes neither the scale nor the kind of chart; the waits'
    // picture, which shows every report on one axis, comes after them all.
    const std::string chart_alone = alone.substr(0, alone.find("\nwaiting times"));
    if (!pair.starts_with(chart_alone))
        fault("the chart beside a copy is not the chart alone", text);
    check_rows(alone, text);
    check_rows(pair, text);
    check_compact(gantt::text_chart({&r, 1}, width, gantt::text_form::compact), width, 1, text);
    check_compact(gantt::text_chart(both, width, gantt::text_form::compact), width, 2, text);
    check_svg(gantt::svg_chart({&r, 1}), text);
    check_svg(gantt::svg_chart(both), text);
}

// An extended report's slices and processors as the model reads them.
void check_extended(const report_reader::report& got, const model::report_reading& want, std::string_view text)
{
    if (got.extended != want.extended)
        fault("read as extended by one and not the other", text);
    if (got.summary.switching != want.figures.switching)
        fault("the switching time differs", text);
    if (!want.extended)
        return;
    if (got.slices.size() != want.slices.size() || got.processors.size() != want.processors.size())
        fault("the number of slices or of processors differs", text);
    const model::slice_kind kinds[] = {model::slice_kind::run, model::slice_kind::switching, model::slice_kind::io};
    for (std::size_t i = 0; i < want.slices.size(); ++i) {
        const report_reader::sim_slice& s = got.slices[i];
        if (model::report_slice{s.start, s.end, s.id, s.cpu, kinds[static_cast<std::size_t>(s.kind)]} != want.slices[i])
            fault("slice " + std::to_string(i) + " differs", text);
    }
    for (std::size_t i = 0; i < want.processors.size(); ++i) {
        const report_reader::processor_time& p = got.processors[i];
        if (model::processor_times{p.busy, p.switching, p.idle} != want.processors[i])
            fault("processor " + std::to_string(i) + "'s times differ", text);
    }
}

// An extended report's chart, drawn for the faults the sanitizers see: the
// shapes that check_text and check_rows hold are a single processor's.
void draw_extended(const report_reader::report& r, std::string_view text)
{
    const int width = width_of(text);
    check_svg(gantt::svg_chart({&r, 1}), text);
    const std::string chart = gantt::text_chart({&r, 1}, width);
    const std::string compact = gantt::text_chart({&r, 1}, width, gantt::text_form::compact);
    if (chart.empty() || chart.back() != '\n' || compact.empty() || compact.back() != '\n')
        fault("an extended chart that does not end a line", text);
}

// The reader against the model on `text`; a report both accept is drawn
// when `drawn`.
void check(std::string_view text, bool drawn)
{
    const model::report_reading want = model::read_report(text);
    std::optional<report_reader::report> got;
    std::int64_t got_line = 0;
    try {
        got = report_reader::read_report(text, title);
    } catch (const message::failure& problem) {
        got_line = named_line(problem.what(), text);
    }
    if (want.valid() != got.has_value())
        fault(want.valid() ? "refused at line " + std::to_string(got_line) + ", but valid"
                           : "accepted, but refused at line " + std::to_string(want.fault_line) + ": " + want.why,
              text);
    if (!got) {
        if (got_line != want.fault_line)
            fault("refused at line " + std::to_string(got_line) + ", but the first fault is at line " +
                      std::to_string(want.fault_line) + ": " + want.why,
                  text);
        return;
    }
    check_figures(*got, want, text);
    check_extended(*got, want, text);
    if (drawn && want.extended)
        draw_extended(*got, text);
    else if (drawn)
        draw(*got, text);
}

// The input's runs of digits, as arrival and burst times, at most 64 pairs;
// a run too long for 31 bits is cut.
std::vector<oracle::arrival> batch_of(std::string_view text)
{
    std::vector<std::int64_t> numbers;
    for (std::size_t at = 0; at < text.size() && numbers.size() < 128;) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        std::int64_t value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            if (value < 214748364)
                value = value * 10 + (text[at] - '0');
        numbers.push_back(value);
    }
    std::vector<oracle::arrival> batch;
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        batch.push_back({static_cast<std::int32_t>(numbers[i]), static_cast<std::int32_t>(numbers[i + 1])});
    return batch;
}

// A real report, which the model must accept, then the same moved.
void check_real(const oracle::outcome& report, bool drawn, std::uint32_t seed)
{
    if (report.status != 0)
        return; // the clock passed 2147483647: no report
    const model::report_reading real = model::read_report(report.out);
    if (!real.valid())
        fault("the model refuses a real report", report.out);
    check(report.out, drawn);
    check(model::moved_report(real, seed, 6), drawn);
    // A slice a run, from ET - BT to ET, says what no section says.
    std::string sliced = report.out + "slices:\nID\tSTART\tEND\n";
    for (const model::report_run& r : real.runs)
        sliced += std::to_string(r.id) + "\t" + std::to_string(r.start) + "\t" + std::to_string(r.end) + "\n";
    const model::report_reading with_slices = model::read_report(sliced, {.with_slices = true});
    if (!with_slices.valid() || with_slices.figures != real.figures || with_slices.runs != real.runs)
        fault("the model reads a slice a run otherwise: " + with_slices.why, sliced);
}

} // namespace

// `text` cut after one of its lines, chosen by `seed`: a report cut short,
// which few mutations make of a long one.
std::string_view cut_short(std::string_view text, std::uint32_t seed)
{
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (lines < 2)
        return {};
    std::size_t at = 0;
    for (std::size_t kept = 1 + seed % (lines - 1); kept > 0; --kept)
        at = text.find('\n', at) + 1;
    return text.substr(0, at);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text, true);
    if (const std::string_view cut = cut_short(text, hash_of(text)); !cut.empty())
        check(cut, false);
    // Both policies' reports are read, one of them drawn, in turn: the two
    // differ in order only, and the drawing takes most of the time.
    const std::vector<oracle::arrival> batch = batch_of(text);
    const bool shortest_drawn = size % 2 == 1;
    const std::uint32_t seed = hash_of(text);
    check_real(oracle::fcfs_run(batch), !shortest_drawn, seed);
    check_real(oracle::sjf_run(batch), shortest_drawn, seed);
    return 0;
}
