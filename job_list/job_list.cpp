#include "job_list/job_list.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message/message.h"

namespace job_list {

namespace {

// A word or a number of the list, comments left out.
struct token {
    enum class kind { word, number, end } what = kind::end;
    std::string word; // as typed: a word, or a number that is out of range
    std::int32_t value = 0;
    io::read_result result = io::read_result::ok;
};

class reader {
public:
    explicit reader(io::input& in) : in_(in) {}

    // Reads the next token into `t`; a comment is skipped to the first
    // token on a later line. (Only a comment asks where a token is: `where`
    // counts the lines of the buffer, and tells a word's line only until
    // the word is taken.) A number, as most tokens are, is taken in place,
    // with no other token made.
    void next(token& t)
    {
        t.result = in_.read_int(t.value);
        if (t.result == io::read_result::ok) [[likely]] {
            t.what = token::kind::number;
            t.word.clear();
            return;
        }
        while (t.result == io::read_result::not_a_number && in_.next_byte() == '#') {
            const std::string line = in_.where();
            in_.typed_word();
            for (t.result = in_.read_int(t.value); t.result != io::read_result::end_of_input && in_.where() == line;
                 t.result = in_.read_int(t.value))
                if (t.result == io::read_result::not_a_number)
                    in_.typed_word();
        }
        finish(t);
    }

    // Throws the failure of the last token read.
    [[noreturn]] void fail(const std::string& what, const std::string& problem)
    {
        message::fail({in_.where(), what, problem});
    }

private:
    // The kind and the text of a token whose number is read.
    void finish(token& t)
    {
        t.word.clear();
        switch (t.result) {
        case io::read_result::ok:
            t.what = token::kind::number;
            break;
        case io::read_result::end_of_input:
            t.what = token::kind::end;
            break;
        case io::read_result::not_a_number:
            t.what = token::kind::word;
            t.word = in_.typed_word();
            break;
        case io::read_result::out_of_range:
            t.what = token::kind::number;
            t.word = message::shortened(in_.typed_number());
            break;
        }
    }

    io::input& in_;
};

[[noreturn]] void fault(reader& r, const token& t, const std::string& what, std::int32_t low, std::int32_t high);

// The number after a keyword, from `low` to `high`, `what` of process
// `id`, read into `t`: its words are put together only for a message.
std::int32_t number(reader& r, token& t, std::size_t id, std::string_view what, std::int32_t low,
                    std::int32_t high = 2147483647)
{
    r.next(t);
    if (t.what == token::kind::number && t.result == io::read_result::ok && t.value >= low && t.value <= high)
        [[likely]]
        return t.value;
    fault(r, t, "process " + std::to_string(id) + ": " + std::string(what), low, high);
}

[[noreturn]] void fault(reader& r, const token& t, const std::string& what, std::int32_t low, std::int32_t high)
{
    if (t.what == token::kind::end)
        r.fail(what, "missing (end of input)");
    if (t.what == token::kind::word)
        r.fail(what, message::quoted(t.word) + " is not a number");
    const std::string range = "from " + std::to_string(low) + " to " + std::to_string(high);
    if (t.result == io::read_result::out_of_range)
        r.fail(what, t.word + " is not " + range);
    r.fail(what, std::to_string(t.value) + " is not " + range);
}

// Whether `t` is the word `w`, compared as a view, whose equality with a
// literal the compiler writes out in place.
bool is(const token& t, std::string_view w)
{
    return std::string_view(t.word) == w;
}

// One process, after its word "job", its bursts gathered in `bursts`;
// reads the token after it into `t`, and its numbers into `n`.
void read_job(reader& r, engine::workload& w, std::vector<std::int32_t>& bursts, token& t, token& n)
{
    const std::size_t id = w.size();
    const auto name = [id] { return "process " + std::to_string(id); };
    const std::int32_t at = number(r, n, id, "arrival time", 0);
    bursts.clear();
    struct numbers {
        std::optional<std::int32_t> priority, tickets, nice;
    } given;
    for (r.next(t); t.what == token::kind::word && !is(t, "job"); r.next(t)) {
        const bool cpu_next = bursts.size() % 2 == 0;
        if (is(t, "cpu") || is(t, "io")) {
            if (is(t, "cpu") != cpu_next)
                r.fail(name(),
                       std::string(cpu_next ? "a CPU burst" : "an I/O burst") + " must come next, not \"" + t.word +
                           "\"");
            bursts.push_back(number(r, n, id, cpu_next ? "cpu burst" : "io burst", 1));
        } else if (is(t, "priority")) {
            given.priority = number(r, n, id, "priority", 0);
        } else if (is(t, "tickets")) {
            given.tickets = number(r, n, id, "tickets", 1);
        } else if (is(t, "nice")) {
            given.nice = number(r, n, id, "nice", -20, 19);
        } else {
            r.fail(name(), message::quoted(t.word) + " is not cpu, io, priority, tickets, nice or job");
        }
    }
    if (t.what == token::kind::number)
        r.fail(name(),
               "a number where a word belongs: " + message::quoted(t.word.empty() ? std::to_string(t.value) : t.word));
    if (bursts.empty())
        r.fail(name(), "no CPU burst");
    if (bursts.size() % 2 == 0)
        r.fail(name(), "it ends with an I/O burst; its last burst must be on the CPU");
    w.add(at, bursts);
    if (given.priority)
        w.set_priority(*given.priority);
    if (given.tickets)
        w.set_tickets(*given.tickets);
    if (given.nice)
        w.set_nice(*given.nice);
}

} // namespace

engine::workload read(io::input& in)
{
    reader r(in);
    engine::workload w;
    std::vector<std::int32_t> bursts;
    token t;
    token n;
    r.next(t);
    while (t.what != token::kind::end) {
        if (t.what != token::kind::word || !is(t, "job"))
            r.fail("process " + std::to_string(w.size()),
                   "\"job\" must start it, not " + message::quoted(t.word.empty() ? std::to_string(t.value) : t.word));
        if (w.size() == 2147483647)
            r.fail("job list", "more than 2147483647 processes");
        read_job(r, w, bursts, t, n);
    }
    return w;
}

} // namespace job_list
