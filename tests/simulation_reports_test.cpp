// schedsim's reports of random job lists and batches, as the built programs
// write them, read by the report reader and by the report model: both
// accept every report with the same figures, slices and processors, and
// agree on copies with a number changed or a slice line dropped, refusing
// them at the same line or accepting them alike.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "message/message.h"
#include "report_reader/report.h"
#include "tests/child.h"
#include "tests/oracle/report_model.h"

namespace {

// What the reader makes of `text`: the report, or the line it names.
struct reading {
    std::optional<report_reader::report> report;
    std::int64_t line = 0;
};

reading read(const std::string& text)
{
    try {
        return {report_reader::read_report(text, "t"), 0};
    } catch (const message::failure& problem) {
        const std::string what = problem.what();
        EXPECT_TRUE(what.starts_with("t:")) << what;
        return {std::nullopt, std::stoll(what.substr(2))};
    }
}

// The reader's figures, slices and processors against the model's.
void expect_same(const report_reader::report& got, const model::report_reading& want, const std::string& text)
{
    const report_reader::figures& f = got.summary;
    const model::report_figures& m = want.figures;
    EXPECT_EQ(got.extended, want.extended) << text;
    EXPECT_EQ(f.processes, m.processes) << text;
    EXPECT_EQ(f.makespan, m.makespan) << text;
    EXPECT_EQ(f.busy, m.busy) << text;
    EXPECT_EQ(f.idle, m.idle) << text;
    EXPECT_EQ(f.switching, m.switching) << text;
    EXPECT_EQ(f.average_turnaround, m.average_turnaround) << text;
    EXPECT_EQ(f.average_waiting, m.average_waiting) << text;
    EXPECT_EQ(f.longest_wait, m.longest_wait) << text;
    EXPECT_EQ(f.longest_waiter, m.longest_waiter) << text;
    ASSERT_EQ(got.slices.size(), want.slices.size()) << text;
    const model::slice_kind kinds[] = {model::slice_kind::run, model::slice_kind::switching, model::slice_kind::io};
    for (std::size_t i = 0; i < want.slices.size(); ++i) {
        const report_reader::sim_slice& s = got.slices[i];
        EXPECT_EQ((model::report_slice{s.start, s.end, s.id, s.cpu, kinds[static_cast<std::size_t>(s.kind)]}),
                  want.slices[i])
            << "slice " << i << " of\n"
            << text;
    }
    ASSERT_EQ(got.processors.size(), want.processors.size()) << text;
    for (std::size_t i = 0; i < want.processors.size(); ++i) {
        const report_reader::processor_time& p = got.processors[i];
        EXPECT_EQ((model::processor_times{p.busy, p.switching, p.idle}), want.processors[i]) << text;
    }
}

// Whether the reader and the model agree on `text`; the model's reading.
model::report_reading expect_agreement(const std::string& text)
{
    model::report_reading want = model::read_report(text);
    const reading got = read(text);
    EXPECT_EQ(got.report.has_value(), want.valid()) << want.why << "\n" << text;
    if (got.report && want.valid())
        expect_same(*got.report, want, text);
    else
        EXPECT_EQ(got.line, want.fault_line) << want.why << "\n" << text;
    return want;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at + 1));
        at = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// `text` with one of its numbers past the header made one more or one
// less; the same text when it has none.
std::string number_changed(const std::string& text, std::mt19937& draw)
{
    std::vector<std::size_t> starts; // of each run of digits
    const std::size_t header = text.find("ID\t");
    for (std::size_t at = text.find('\n', header); at + 1 < text.size(); ++at)
        if (std::isdigit(static_cast<unsigned char>(text[at + 1])) &&
            !std::isdigit(static_cast<unsigned char>(text[at])))
            starts.push_back(at + 1);
    if (starts.empty())
        return text;
    const std::size_t from = starts[draw() % starts.size()];
    std::size_t to = from;
    while (to < text.size() && std::isdigit(static_cast<unsigned char>(text[to])))
        ++to;
    const std::int64_t value = std::stoll(text.substr(from, to - from));
    const std::int64_t changed = value == 0 || draw() % 2 == 0 ? value + 1 : value - 1;
    return text.substr(0, from) + std::to_string(changed) + text.substr(to);
}

// `text` without one of its slice lines.
std::string slice_dropped(const std::string& text, std::mt19937& draw)
{
    std::vector<std::string> lines = lines_of(text);
    std::size_t first = 0;
    while (first < lines.size() && lines[first] != "ID\tSTART\tEND\tCPU\tKIND\n")
        ++first;
    std::size_t last = first + 1;
    while (last < lines.size() && lines[last] != "processors:\n")
        ++last;
    if (last <= first + 1)
        return text;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first + 1 + draw() % (last - first - 1)));
    return joined(lines);
}

struct run_counts {
    int reports = 0;
    int refused_changes = 0;
    int refused_drops = 0;
};

// A random run: a job list or (now and then, bursts of 0 allowed) a batch,
// a policy, processors, a switch cost and the I/O rules.
std::vector<std::string> random_run(std::mt19937& draw, std::vector<std::string>& generator)
{
    const std::vector<std::vector<std::string>> policies = {{"fcfs"},          {"sjf"},
                                                            {"srtf"},          {"rr", "-q", "1"},
                                                            {"rr", "-q", "3"}, {"rr", "-q", "2", "--preempted-first"},
                                                            {"priority"},      {"priority", "-p"}};
    std::vector<std::string> sim = policies[draw() % policies.size()];
    sim.insert(sim.begin(), "-a");
    const bool batch = draw() % 5 == 0;
    generator = {"-n", std::to_string(1 + draw() % 12),         "-s", std::to_string(draw()),
                 "-a", "uniform:" + std::to_string(draw() % 20)};
    if (batch) {
        generator.insert(generator.end(), {"-z", "-b", "uniform:0-6"});
        if (sim[1] == "priority")
            generator.insert(generator.end(), {"-p", "0-3"});
    } else {
        generator.insert(generator.end(),
                         {"--io=uniform:1-" + std::to_string(1 + draw() % 8), "-c",
                          "1-" + std::to_string(1 + draw() % 4), "-b", "uniform:1-7", "-p", "0-3"});
        sim.push_back("-j");
        if (draw() % 2 == 0)
            sim.push_back("--io-device=shared");
        if (draw() % 2 == 0)
            sim.push_back("--io-return=head");
    }
    sim.push_back("--cpus=" + std::to_string(1 + draw() % 4));
    sim.push_back("--switch=" + std::to_string(draw() % 3));
    return sim;
}

TEST(simulation_reports, reader_and_model_agree_on_reports_and_mutated_copies)
{
    std::mt19937 draw(26);
    run_counts counts;
    for (int run = 0; run < 300; ++run) {
        std::vector<std::string> generator;
        const std::vector<std::string> sim = random_run(draw, generator);
        const auto input = testing_child::run(BATCHGEN_PATH, "", {.arguments = generator});
        ASSERT_EQ(input.status, 0) << input.err;
        const auto report = testing_child::run(SCHEDSIM_PATH, input.out, {.arguments = sim});
        ASSERT_EQ(report.status, 0) << report.err;
        const model::report_reading real = expect_agreement(report.out);
        ASSERT_TRUE(real.valid()) << real.why << "\n" << report.out;
        counts.reports += real.extended;
        counts.refused_changes += !expect_agreement(number_changed(report.out, draw)).valid();
        counts.refused_drops += !expect_agreement(slice_dropped(report.out, draw)).valid();
        if (testing::Test::HasFailure())
            break;
    }
    // Most runs are extended, and most mutations refused: the copies are
    // tried where the checks lie.
    EXPECT_GT(counts.reports, 250);
    EXPECT_GT(counts.refused_changes, 150);
    EXPECT_GT(counts.refused_drops, 250);
}

} // namespace
