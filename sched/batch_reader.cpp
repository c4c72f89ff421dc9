#include "sched/batch_reader.h"

#include <cstdint>
#include <string>

#include "batch_format/batch_format.h"
#include "report_format/report_format.h"

namespace sched {

namespace {

using io::read_result;

// Throws `message::failure` for the number just scanned, `what` of
// process `id` (none when negative), or at a terminal asks for it again.
[[gnu::noinline]] void reject(io::input& in, read_result result, const char* what, std::int32_t id)
{
    io::reject_or_ask_again(in, result, id < 0 ? what : "process " + std::to_string(id) + ": " + what);
}

// A number that must be at least 0: the count, or a field of process `id`.
std::int32_t read_non_negative(io::input& in, const char* what, std::int32_t id = -1)
{
    for (;;) {
        std::int32_t value = 0;
        const read_result result = in.read_int(value);
        if (result == read_result::ok && value >= 0) [[likely]]
            return value;
        reject(in, result, what, id);
    }
}

} // namespace

batch read_batch(io::input& in, io::output& out, bool with_priorities)
{
    using batch_format::field_names;
    out.prompt(report_format::count_prompt);
    const std::int32_t count = read_non_negative(in, batch_format::count_name);
    out.prompt(with_priorities ? report_format::triples_prompt : report_format::pairs_prompt);
    batch b(with_priorities);
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t at = read_non_negative(in, field_names[0], id);
        const std::int32_t bt = read_non_negative(in, field_names[1], id);
        if (with_priorities)
            b.push_priority(read_non_negative(in, field_names[2], id));
        b.push_back({at, bt});
    }
    io::note_unread(in, out, batch_format::count_name, count);
    return b;
}

} // namespace sched
