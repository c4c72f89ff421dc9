#include "schedsim/story.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "decimal/decimal.h"
#include "report_format/simulation_format.h"

namespace schedsim {

namespace {

// A line of the story or of the events, written in place in the output's
// buffer: the room for the longest line's bounded part is reserved at once,
// and only a text of any length (a policy's reason) is written apart.
class line {
public:
    // The longest bounded part: the clock, a ready list, and the words and
    // numbers around it.
    static constexpr std::size_t room = 128 + engine::listed_ready * 40;

    explicit line(io::output& out) : out_(out), p_(out.reserve<room>()) {}
    line(const line&) = delete;
    line& operator=(const line&) = delete;
    ~line() = default;

    // Text of this file's own, short and bounded.
    template <std::size_t size>
    void text(const char (&words)[size])
    {
        std::memcpy(p_, words, size - 1);
        p_ += size - 1;
    }
    // A short word of a table of this file's (at most 16 bytes).
    void word(std::string_view w)
    {
        std::memcpy(p_, w.data(), w.size());
        p_ += w.size();
    }
    void character(char c) { *p_++ = c; }
    // The digits of the table's pairs (decimal/) for the numbers of 32 bits
    // that nearly all are, to_chars for the rest.
    void number(std::int64_t value)
    {
        if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) [[likely]]
            p_ = decimal::put(p_, static_cast<std::uint32_t>(value));
        else
            p_ = std::to_chars(p_, p_ + io::output::max_int_chars, value).ptr;
    }
    void process(std::uint32_t id)
    {
        character('P');
        number(id);
    }
    // Any text, written out apart; the room is then reserved again.
    void any(std::string_view words)
    {
        out_.commit(p_);
        out_.write(words);
        p_ = out_.reserve<room>();
    }
    // The newline, and the line is written.
    void end()
    {
        character('\n');
        out_.commit(p_);
    }

private:
    io::output& out_;
    char* p_;
};

// The ready queue as it stood at a dispatch.
void ready_list(line& l, const engine::event& e)
{
    l.text("ready: ");
    for (std::size_t i = 0; i < e.ready.size(); ++i) {
        if (i > 0)
            l.text(", ");
        l.process(e.ready[i].first);
        l.text(" (burst ");
        l.number(e.ready[i].second);
        if (i < e.figures.size()) {
            l.text(", ");
            l.any(e.figures[i]);
        }
        l.character(')');
    }
    if (e.ready_count > e.ready.size()) {
        l.text(", ... (");
        l.number(static_cast<std::int64_t>(e.ready_count));
        l.text(" in all)");
    }
}

// The policy's reason for a pick.
void reason(line& l, const engine::event& e)
{
    l.any(e.why.empty() ? std::string_view(e.rule) : std::string_view(e.why));
}

} // namespace

void story::told(const engine::event& e)
{
    using engine::event_kind;
    line l(out_);
    const auto on = [&] {
        if (several_cpus_ && e.cpu != engine::no_cpu) {
            l.text(" on CPU ");
            l.number(e.cpu);
        }
    };
    l.text("t=");
    l.number(e.time);
    l.text("  ");
    switch (e.kind) {
    case event_kind::arrive:
        l.process(e.id);
        l.text(" arrives, burst ");
        l.number(e.value);
        break;
    case event_kind::io_back:
        l.process(e.id);
        l.text(" is back from I/O, burst ");
        l.number(e.value);
        break;
    case event_kind::dispatch:
        ready_list(l, e);
        l.text("  -> ");
        l.process(e.id);
        l.text(" runs");
        on();
        l.text(": ");
        reason(l, e);
        break;
    case event_kind::switch_start:
        l.text("switch to ");
        l.process(e.id);
        on();
        l.text(", until t=");
        l.number(e.value);
        break;
    case event_kind::run_start:
        l.process(e.id);
        l.text(" starts");
        on();
        l.text(" after the switch");
        break;
    case event_kind::burst_end:
        l.process(e.id);
        l.text(" ends its burst");
        on();
        l.text(" and leaves for I/O of ");
        l.number(e.value);
        break;
    case event_kind::io_start:
        l.process(e.id);
        l.text(" starts its I/O on the device, ");
        l.number(e.value);
        l.text(" long");
        break;
    case event_kind::io_queued:
        l.process(e.id);
        l.text(" waits for the device, ");
        l.number(e.value - 1);
        l.text(" ahead of it");
        break;
    case event_kind::expire:
    case event_kind::keep:
        l.process(e.id);
        l.text("'s ");
        l.word(e.rule);
        l.text(" ends");
        on();
        l.text(", ");
        l.number(e.value);
        if (e.kind == event_kind::expire)
            l.text(" left: back to the queue");
        else
            l.text(" left: none ready, it goes on");
        break;
    case event_kind::preempt:
        l.process(e.other);
        l.text(" (burst ");
        l.number(e.ready.front().second);
        l.text(") preempts ");
        l.process(e.id);
        on();
        l.text(" (");
        l.number(e.value);
        l.text(" left): ");
        reason(l, e);
        break;
    case event_kind::complete:
        l.process(e.id);
        l.text(" completes");
        on();
        break;
    }
    l.end();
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
    line l(out_);
    const auto none = [&] { l.character(simulation_format::no_field.front()); };
    static_assert(simulation_format::no_field.size() == 1);
    l.number(e.time);
    l.character('\t');
    l.word(event_name(e.kind));
    l.character('\t');
    if (e.cpu == engine::no_cpu)
        none();
    else
        l.number(e.cpu);
    l.character('\t');
    l.number(e.id);
    l.character('\t');
    l.number(e.value);
    l.character('\t');
    if (e.other == engine::no_process)
        none();
    else
        l.number(e.other);
    l.character('\t');
    if (e.kind == engine::event_kind::dispatch) {
        for (std::size_t i = 0; i < e.ready.size(); ++i) {
            if (i > 0)
                l.character(',');
            l.number(e.ready[i].first);
        }
        if (e.ready_count > e.ready.size())
            l.text(",...");
    } else {
        none();
    }
    l.end();
}

} // namespace schedsim
