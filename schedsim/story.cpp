#include "schedsim/story.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "decimal/decimal.h"
#include "report_format/simulation_format.h"

namespace schedsim {

namespace {

// The powers of ten that the count of a number's digits is checked
// against, 0 in place of 1.
constexpr std::array<std::uint32_t, 10> tens{0, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// A line of the story or of the events, written in place in the output's
// buffer: the room for the longest line's bounded part is reserved at once,
// and only a long text (a policy's reason, a figure) is written apart.
class line {
public:
    // A text of any length, a reason or a figure, is copied into the room
    // when it is at most this long.
    static constexpr std::size_t short_text = 64;
    // The longest bounded part: the clock, a ready list with a short
    // figure beside each, a short reason, and the words and numbers around.
    static constexpr std::size_t room = 256 + engine::listed_ready * (40 + short_text);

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
    // The numbers of 32 bits that nearly all are: their digits counted
    // without a loop (from the bit width, as log10 2 is about 1233/4096),
    // then written from the last, two at a time; to_chars for the rest.
    // (decimal::put counts them in a loop: fcfs -j with its story took 41
    // million instructions more at 1e5, of 1.29 billion.)
    void number(std::int64_t value)
    {
        if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) [[likely]] {
            auto v = static_cast<std::uint32_t>(value);
            const auto guess = static_cast<std::size_t>((std::bit_width(v | 1) * 1233) >> 12);
            p_ += guess + 1 - static_cast<std::size_t>(v < tens[guess]);
            char* p = p_;
            while (v >= 100) {
                p -= 2;
                std::memcpy(p, &decimal::digit_pairs[std::size_t{2} * (v % 100)], 2);
                v /= 100;
            }
            if (v >= 10)
                std::memcpy(p - 2, &decimal::digit_pairs[std::size_t{2} * v], 2);
            else
                *(p - 1) = static_cast<char>('0' + v);
        } else {
            p_ = std::to_chars(p_, p_ + io::output::max_int_chars, value).ptr;
        }
    }
    void process(std::uint32_t id)
    {
        character('P');
        number(id);
    }
    // Any text: copied in when short, written out apart otherwise, the
    // room then reserved again.
    void any(std::string_view words)
    {
        if (words.size() <= short_text) [[likely]] {
            word(words);
            return;
        }
        out_.commit(p_);
        out_.write(words);
        p_ = out_.reserve<room>();
    }
    // The bytes of `from`, as many as `size` of the first `copied`: a copy
    // of a whole block at once, of which what lies past `size` is written
    // over next (the room holds it).
    template <std::size_t copied>
    void copy(const std::array<char, copied>& from, std::size_t size)
    {
        std::memcpy(p_, from.data(), copied);
        p_ += size;
    }
    char* at() const { return p_; }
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

// A ready list with the figures of the rule beside each process.
void listed_with_figures(line& l, const engine::event& e)
{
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
}

// A ready list of processes and bursts. A dispatch lists most of the
// processes the last one listed, each still with the same burst left:
// each one's text is copied from the last list when it is there (most
// often just after the one before), a block of 32 bytes at once, and
// formatted otherwise. At a million processes, fcfs -j with its story
// took 0.89 s of user time instead of 0.98; at 1e5, 1.27 billion
// instructions instead of 1.34.
void listed_from_last(line& l, story::recent& r, const engine::event& e)
{
    const auto& last = r.listed[r.last];
    auto& now = r.listed[1 - r.last];
    std::size_t next = 1; // the last list's first was taken
    for (std::size_t i = 0; i < e.ready.size(); ++i) {
        if (i > 0)
            l.text(", ");
        const auto [id, left] = e.ready[i];
        const std::uint64_t key = std::uint64_t{id} << 32 | static_cast<std::uint32_t>(left);
        std::size_t k = next;
        if (k >= r.last_count || last[k].key != key) {
            k = 0;
            while (k < r.last_count && last[k].key != key)
                ++k;
        }
        if (k < r.last_count) {
            l.copy(last[k].text, last[k].size);
            now[i] = last[k];
            next = k + 1;
            continue;
        }
        const char* const start = l.at();
        l.process(id);
        l.text(" (burst ");
        l.number(left);
        l.character(')');
        now[i].key = key;
        now[i].size = static_cast<std::size_t>(l.at() - start);
        std::memcpy(now[i].text.data(), start, now[i].text.size());
    }
    r.last = 1 - r.last;
    r.last_count = e.ready.size();
}

// The ready queue as it stood at a dispatch.
void ready_list(line& l, story::recent& r, const engine::event& e)
{
    l.text("ready: ");
    if (e.figures.empty()) {
        listed_from_last(l, r, e);
    } else {
        listed_with_figures(l, e);
        r.last_count = 0;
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

// Out of line: the texts it keeps are set up here once, not where each
// story is made.
story::story(io::output& out, bool several_cpus) : out_(out), several_cpus_(several_cpus) {}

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
        ready_list(l, recent_, e);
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
