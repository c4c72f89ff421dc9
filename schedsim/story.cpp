#include "schedsim/story.h"

#include <string>

#include "report_format/simulation_format.h"

namespace schedsim {

namespace {

std::string p(std::uint32_t id)
{
    std::string name = "P";
    name += std::to_string(id);
    return name;
}

std::string n(std::int64_t value)
{
    return std::to_string(value);
}

// The ready queue as it stood at a dispatch.
std::string ready_list(const engine::event& e)
{
    std::string text = "ready: ";
    for (std::size_t i = 0; i < e.ready.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += p(e.ready[i].first);
        text += " (burst " + n(e.ready[i].second);
        if (i < e.figures.size())
            text += ", " + e.figures[i];
        text += ")";
    }
    if (e.ready_count > e.ready.size())
        text += ", ... (" + n(static_cast<std::int64_t>(e.ready_count)) + " in all)";
    return text;
}

} // namespace

void story::told(const engine::event& e)
{
    using engine::event_kind;
    const std::string on = several_cpus_ && e.cpu != engine::no_cpu ? " on CPU " + n(e.cpu) : "";
    std::string line = "t=" + n(e.time) + "  ";
    switch (e.kind) {
    case event_kind::arrive:
        line += p(e.id) + " arrives, burst " + n(e.value);
        break;
    case event_kind::io_back:
        line += p(e.id) + " is back from I/O, burst " + n(e.value);
        break;
    case event_kind::dispatch:
        line += ready_list(e) + "  -> " + p(e.id) + " runs" + on + ": ";
        if (e.why.empty())
            line += e.rule;
        else
            line += e.why;
        break;
    case event_kind::switch_start:
        line += "switch to " + p(e.id) + on + ", until t=" + n(e.value);
        break;
    case event_kind::run_start:
        line += p(e.id) + " starts" + on + " after the switch";
        break;
    case event_kind::burst_end:
        line += p(e.id) + " ends its burst" + on + " and leaves for I/O of " + n(e.value);
        break;
    case event_kind::io_start:
        line += p(e.id) + " starts its I/O on the device, " + n(e.value) + " long";
        break;
    case event_kind::io_queued:
        line += p(e.id) + " waits for the device, " + n(e.value - 1) + " ahead of it";
        break;
    case event_kind::expire:
        line += p(e.id) + "'s quantum ends" + on + ", " + n(e.value) + " left: back to the queue";
        break;
    case event_kind::keep:
        line += p(e.id) + "'s quantum ends" + on + ", " + n(e.value) + " left: none ready, it goes on";
        break;
    case event_kind::preempt:
        line += p(e.other);
        line += " (burst " + n(e.ready.front().second);
        line += ") preempts " + p(e.id) + on;
        line += " (" + n(e.value) + " left): ";
        if (e.why.empty())
            line += e.rule;
        else
            line += e.why;
        break;
    case event_kind::complete:
        line += p(e.id) + " completes" + on;
        break;
    }
    out_.write(line + "\n");
}

event_lines::event_lines(io::output& out) : out_(out)
{
    out_.write(simulation_format::events_version);
    out_.write(simulation_format::events_header);
}

namespace {

const char* event_name(engine::event_kind k)
{
    using engine::event_kind;
    switch (k) {
    case event_kind::arrive:
        return "arrive";
    case event_kind::io_back:
        return "io-back";
    case event_kind::dispatch:
        return "dispatch";
    case event_kind::switch_start:
        return "switch";
    case event_kind::run_start:
        return "run";
    case event_kind::burst_end:
        return "burst-end";
    case event_kind::io_start:
        return "io-start";
    case event_kind::io_queued:
        return "io-wait";
    case event_kind::expire:
        return "expire";
    case event_kind::keep:
        return "keep";
    case event_kind::preempt:
        return "preempt";
    case event_kind::complete:
        return "complete";
    }
    return "";
}

} // namespace

void event_lines::told(const engine::event& e)
{
    const std::string none(simulation_format::no_field);
    std::string line = n(e.time);
    const auto field = [&](const std::string& text) {
        line += '\t';
        line += text;
    };
    field(event_name(e.kind));
    field(e.cpu == engine::no_cpu ? none : n(e.cpu));
    field(n(e.id));
    field(n(e.value));
    field(e.other == engine::no_process ? none : n(e.other));
    std::string ready;
    for (const auto& [id, left] : e.ready) {
        if (!ready.empty())
            ready += ',';
        ready += n(id);
    }
    if (e.ready_count > e.ready.size())
        ready += ",...";
    field(e.kind == engine::event_kind::dispatch ? ready : none);
    line += '\n';
    out_.write(line);
}

} // namespace schedsim
