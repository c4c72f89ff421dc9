// The reading of a batch, the first half of the dialogue: the prompts, the
// count, then each process's fields. A number that cannot be used is
// refused (at a terminal, asked for again), and input after the batch is
// noted. The processes go wherever the caller puts them: the schedulers'
// batch, or schedsim's workload.
#pragma once

#include <cstdint>
#include <string>

#include "batch_format/batch_format.h"
#include "io/input.h"
#include "io/output.h"
#include "report_format/report_format.h"

namespace batch_format {

namespace detail {

// Throws `message::failure` for the number just scanned, `what` of
// process `id` (none when negative), or at a terminal asks for it again.
[[gnu::noinline]] inline void reject(io::input& in, io::read_result result, const char* what, std::int32_t id)
{
    io::reject_or_ask_again(in, result, id < 0 ? what : "process " + std::to_string(id) + ": " + what);
}

// A number that must be at least 0: the count, or a field of process `id`.
inline std::int32_t read_non_negative(io::input& in, const char* what, std::int32_t id = -1)
{
    for (;;) {
        std::int32_t value = 0;
        const io::read_result result = in.read_int(value);
        if (result == io::read_result::ok && value >= 0) [[likely]]
            return value;
        reject(in, result, what, id);
    }
}

} // namespace detail

// Reads the batch, the pairs or, `with_priorities`, the triples, after
// writing the prompts: `add(at, bt, pr)` for each process in input order,
// `pr` 0 without priorities.
template <class Add>
void read_batch(io::input& in, io::output& out, bool with_priorities, Add&& add)
{
    using detail::read_non_negative;
    out.prompt(report_format::count_prompt);
    const std::int32_t count = read_non_negative(in, count_name);
    out.prompt(with_priorities ? report_format::triples_prompt : report_format::pairs_prompt);
    for (std::int32_t id = 0; id < count; ++id) {
        const std::int32_t at = read_non_negative(in, field_names[0], id);
        const std::int32_t bt = read_non_negative(in, field_names[1], id);
        const std::int32_t pr = with_priorities ? read_non_negative(in, field_names[2], id) : 0;
        add(at, bt, pr);
    }
    io::note_unread(in, out, count_name, count);
}

} // namespace batch_format
