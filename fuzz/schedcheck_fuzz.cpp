// schedcheck's reading and marking of any table of answers, against the
// marking model: a table it refuses is refused at the model's line for the
// model's fault, and of a table it reads, the cells its marks name wrong,
// whether each follows from another and the line it is named at, the lines
// too many, the summary (all that --quiet prints) and the verdict are the model's.
//
// The input's first line sets the exercise, a policy and its batch:
// "sjf 0 8 1 4 2 9 3 5", "roundrobin 2 0 5 1 3" (the quantum first),
// "priority 0 3 2 1 2 0" (triples), "jobs-rr 2 0 3 4 1" (a job list for
// schedsim: the quantum first, then each job's arrival, CPU, I/O and CPU
// bursts, with its report from the unit-time model; "jobs-rr-cpus" the
// same on 2 to 4 processors, the count and a switch's cost of 0 to 2
// after the quantum); an unknown name is
// chosen from the input's hash. "fcfs-moved" and "sjf-moved" move a few completion times of
// the report, which gantt still accepts now and then: a schedule that no
// policy makes. The rest of the input is the table. The right table of the
// report, as written and with one slip, is marked too.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message/message.h"
#include "schedcheck/answers.h"
#include "schedcheck/marking.h"
#include "schedcheck/schedule.h"
#include "tests/oracle/marking_model.h"
#include "tests/oracle/moved_report.h"
#include "tests/oracle/oracle.h"
#include "tests/oracle/report_model.h"
#include "tests/oracle/unit_simulation.h"

namespace {

using policy = oracle::rule::policy;

const std::string title = "a.txt";
constexpr std::int64_t most_work = 2000;

[[noreturn]] void fault(const std::string& what, std::string_view report, std::string_view answers)
{
    std::fprintf(stderr, "schedcheck_fuzz: %s\n--- report ---\n%.*s--- answers ---\n%.*s\n--- end ---\n", what.c_str(),
                 static_cast<int>(report.size()), report.data(), static_cast<int>(answers.size()), answers.data());
    std::abort();
}

// FNV-1a: the choices a run makes, taken from the bytes of the input.
std::uint32_t hash_of(std::string_view text)
{
    std::uint32_t hash = 2166136261U;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    return hash;
}

// The runs of digits of `text`, each cut to 31 bits, at most `most` of them.
std::vector<std::int32_t> numbers_of(std::string_view text, std::size_t most)
{
    std::vector<std::int32_t> numbers;
    for (std::size_t at = 0; at < text.size() && numbers.size() < most;) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        std::int32_t value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            if (value < 214748364)
                value = value * 10 + (text[at] - '0');
        numbers.push_back(value);
    }
    return numbers;
}

struct exercise {
    std::string report;
    model::report_reading reading;
    model::exercise model;
};

const std::array<std::string_view, 13> names{"fcfs",       "sjf",          "fcfs-moved",  "sjf-moved",  "srtf",
                                             "roundrobin", "roundrobin-p", "priority",    "priority-p", "jobs-fcfs",
                                             "jobs-srtf",  "jobs-rr",      "jobs-rr-cpus"};

// schedsim's report of the job list in `numbers` under a policy named
// "jobs-NAME": each job four numbers, its arrival and its bursts (CPU, I/O,
// CPU, each at least 1), a quantum first for rr, and after it for
// "jobs-rr-cpus" the processors and a switch's cost. Nothing for too much
// work.
std::optional<std::string> job_list_report(std::string_view name, std::vector<std::int32_t> numbers)
{
    using unit_policy = unit_simulation::rules::policy;
    unit_simulation::rules r;
    r.which = name == "jobs-fcfs" ? unit_policy::fcfs : name == "jobs-srtf" ? unit_policy::srtf : unit_policy::rr;
    const auto next = [&numbers](std::int32_t otherwise) {
        if (numbers.empty())
            return otherwise;
        const std::int32_t value = numbers.front();
        numbers.erase(numbers.begin());
        return value;
    };
    if (r.which == unit_policy::rr)
        r.quantum = std::max(next(1) % 10, 1);
    if (name == "jobs-rr-cpus") {
        r.cpus = 2 + next(0) % 3;
        r.switch_cost = next(1) % 3;
    }
    std::vector<unit_simulation::job> jobs;
    std::int64_t work = 0;
    for (std::size_t i = 0; i + 4 <= numbers.size(); i += 4) {
        unit_simulation::job j;
        j.at = numbers[i] % 100;
        for (std::size_t b = 1; b < 4; ++b)
            j.bursts.push_back(std::max(numbers[i + b] % 20, 1));
        work += j.at + j.bursts[0] + j.bursts[1] + j.bursts[2];
        jobs.push_back(j);
    }
    if (jobs.empty() || work > most_work)
        return std::nullopt;
    return unit_simulation::report(jobs, r);
}

// The exercise of a job list's report: every process's I/O from its
// slices, with no wait for a device (each process has its own).
std::optional<exercise> job_list_exercise(std::string_view name, const std::vector<std::int32_t>& numbers)
{
    const std::optional<std::string> report = job_list_report(name, numbers);
    if (!report)
        return std::nullopt;
    exercise e;
    e.report = *report;
    e.reading = model::read_report(e.report, {.with_slices = true});
    if (!e.reading.valid())
        return e;
    e.model = model::exercise_of(e.reading, true, {});
    e.model.priorities = true;
    e.model.jobs = true;
    for (const model::report_slice& slice : e.reading.slices)
        if (slice.kind == model::slice_kind::io)
            e.model.rows[static_cast<std::size_t>(slice.id)].io += static_cast<std::int32_t>(slice.end - slice.start);
    return e;
}

// The report that the first line names, with the model's record of it.
std::optional<exercise> exercise_of(std::string_view line, std::uint32_t seed)
{
    const std::string_view word = line.substr(0, line.find(' '));
    std::size_t which = seed % names.size();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (word == names[i])
            which = i;
    const std::string_view name = names[which];
    oracle::rule r;
    r.which = name.starts_with("srtf")   ? policy::srtf
        : name.starts_with("roundrobin") ? policy::roundrobin
                                         : policy::priority;
    const bool unit = which >= 4;
    std::vector<std::int32_t> numbers = numbers_of(line, 97);
    if (name.starts_with("jobs-"))
        return job_list_exercise(name, numbers);
    if (r.which == policy::roundrobin && unit) {
        r.quantum = numbers.empty() ? 1 : std::max(numbers.front() % 10, 1);
        if (!numbers.empty())
            numbers.erase(numbers.begin());
        r.preempted_first = name.ends_with("-p");
    }
    r.preemptive = r.which == policy::priority && name.ends_with("-p");
    const std::size_t width = unit && r.with_priorities() ? 3 : 2;
    std::vector<oracle::job> jobs;
    std::int64_t work = 0;
    for (std::size_t i = 0; i + width <= numbers.size(); i += width) {
        jobs.push_back({numbers[i], numbers[i + 1], width == 3 ? numbers[i + 2] : 0});
        work += numbers[i + 1];
    }
    exercise e;
    if (unit) {
        if (work > most_work)
            return std::nullopt;
        e.report = oracle::unit_run(jobs, r).out;
    } else {
        std::vector<oracle::arrival> batch;
        batch.reserve(jobs.size());
        for (const oracle::job& j : jobs)
            batch.push_back({j.at, j.bt});
        const oracle::outcome run = name.starts_with("sjf") ? oracle::sjf_run(batch) : oracle::fcfs_run(batch);
        if (run.status != 0)
            return std::nullopt;
        e.report = run.out;
        if (name.ends_with("-moved"))
            e.report = model::moved_report(model::read_report(e.report), seed, 4);
    }
    e.reading = model::read_report(e.report, {.with_slices = true});
    if (!e.reading.valid())
        return e;
    std::vector<std::int32_t> priorities;
    if (r.with_priorities() && unit)
        for (const oracle::job& j : jobs)
            priorities.push_back(j.pr);
    e.model = model::exercise_of(e.reading, unit && r.with_slices(), priorities);
    // A report of priorities has its PR column for an empty batch too.
    e.model.priorities = unit && r.with_priorities();
    return e;
}

// The table against the model.
void check(const std::string& answers, const exercise& e, const schedcheck::schedule& report)
{
    const model::marking want = model::mark(answers, e.model);
    std::optional<schedcheck::answers> table;
    std::optional<schedcheck::verdict> got;
    try {
        // A table is refused as it is read, or when its schedule's lanes are
        // not the report's processors.
        table = schedcheck::read_answers(answers, title);
        got = schedcheck::mark_answers(*table, report);
    } catch (const message::failure& refusal) {
        if (want.status != 2)
            fault(std::string("refused, but readable: ") + refusal.what(), e.report, answers);
        if (!model::same_refusal(refusal.what(), title, want))
            fault("refused otherwise than at line " + std::to_string(want.fault_line) + ": " + refusal.what(), e.report,
                  answers);
        return;
    }
    if (want.status == 2)
        fault("read, but refused at line " + std::to_string(want.fault_line), e.report, answers);
    const std::string printed = schedcheck::marking_text(*got, title);
    const std::string different = model::difference(want, model::read_marks(printed, title, want.marked));
    if (!different.empty())
        fault(different + "--- marked ---\n" + printed, e.report, answers);
    if (got->all_right() != (want.status == 0))
        fault("the verdict differs: " + printed, e.report, answers);
}

// The report's own table, every cell right, its averages to the digits it
// prints; with a slip when `seed` asks for one. A job list's table has its
// I/O columns, named by its header.
std::string right_table(const exercise& e, std::uint32_t seed, bool slip)
{
    const model::exercise& x = e.model;
    // ID AT BT IO PR ET TAT WT IOW, the columns a table has of them
    // written in that order.
    enum column : std::size_t { id, at, bt, io, pr, et, tat, wt, iow };
    const auto work_out = [&x](std::array<std::int64_t, 9>& row) {
        row[tat] = row[et] - row[at];
        row[wt] = row[tat] - row[bt] - (x.jobs ? row[io] + row[iow] : 0);
    };
    std::vector<std::array<std::int64_t, 9>> rows;
    for (std::size_t i = 0; i < x.rows.size(); ++i) {
        const model::exercise_row& r = x.rows[i];
        std::array<std::int64_t, 9> row{static_cast<std::int64_t>(i), r.at, r.bt, r.io, r.pr, r.et, 0, 0, r.iow};
        work_out(row);
        rows.push_back(row);
    }
    if (slip && !rows.empty()) {
        auto& row = rows[(seed >> 4) % rows.size()];
        const std::int64_t by = static_cast<std::int64_t>((seed >> 12) % 5) - 2;
        constexpr std::array<column, 6> slipped{at, bt, pr, et, tat, wt};
        const column cell = slipped[(seed >> 16) % slipped.size()];
        row[cell] += by == 0 ? 1 : by;
        // Now and then the later cells worked out from the slip; or, for a
        // slipped ET, every end from it on moved as far, as a student who
        // carried on would move them.
        if ((seed >> 24) % 4 == 3 && cell == et) {
            const std::int64_t from = row[et] - (by == 0 ? 1 : by);
            for (auto& other : rows)
                if (&other != &row && x.rows[static_cast<std::size_t>(other[id])].et >= from)
                    other[et] += by == 0 ? 1 : by;
        }
        if ((seed >> 24) % 2 == 1)
            for (auto& other : rows)
                work_out(other);
    }
    const bool header = x.jobs || (seed >> 28) % 2 == 1;
    std::string text = !header ? ""
        : x.jobs               ? "ID AT BT IO PR ET TAT WT IOW\n"
        : x.priorities         ? "ID AT BT PR ET TAT WT\n"
                               : "id at bt et tat wt\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[(seed >> 2) % 2 == 1 ? rows.size() - 1 - i : i];
        for (std::size_t c = 0; c < row.size(); ++c)
            if ((c != io && c != iow) || x.jobs)
                if (c != pr || x.priorities)
                    text.append(c == 0 ? "P" : " ").append(std::to_string(row[c]));
        text += "\n";
    }
    const auto printed = [](const std::optional<double>& average) {
        if (!average)
            return std::string("nan");
        // Six significant digits as "%lg" prints them, but in plain digits:
        // an average with an exponent is refused.
        std::array<char, 64> digits{};
        std::snprintf(digits.data(), digits.size(), "%.5e", *average);
        const int decimals = std::max(0, 5 - std::atoi(std::strchr(digits.data(), 'e') + 1));
        std::array<char, 512> plain{};
        std::snprintf(plain.data(), plain.size(), "%.*f", decimals, *average);
        return std::string(plain.data());
    };
    return text + "avg " + printed(e.reading.figures.average_turnaround) + " " +
        printed(e.reading.figures.average_waiting) + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view first = input.substr(0, newline);
    const std::string answers(newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1));
    const std::uint32_t seed = hash_of(input);
    const std::optional<exercise> e = exercise_of(first, seed);
    if (!e)
        return 0;
    std::optional<schedcheck::schedule> report;
    try {
        report = schedcheck::read_schedule(e->report, "r.txt");
    } catch (const message::failure& refusal) {
        if (e->reading.valid())
            fault(std::string("the report is refused, but valid: ") + refusal.what(), e->report, "");
    }
    if (!report) {
        if (e->reading.valid())
            fault("the report is not read", e->report, "");
        return 0;
    }
    if (!e->reading.valid())
        fault("the report is read, but the model refuses it: " + e->reading.why, e->report, "");
    check(answers, *e, *report);
    const std::string right = right_table(*e, seed, false);
    if (model::mark(right, e->model).status != 0)
        fault("the model marks the report's own table wrong", e->report, right);
    check(right, *e, *report);
    check(right_table(*e, seed, true), *e, *report);
    return 0;
}
