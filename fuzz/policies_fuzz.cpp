// A whole srtf, roundrobin and priority dialogue on any bytes, under each
// rule: a valid batch gives exactly the table and the slices of the unit
// loop, with a note when input follows it, anything else status 1, one
// message naming the fault, and no results. Batches whose bursts add up to more than the unit loop can walk
// are left out, as are their runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/oracle/dialogue_model.h"
#include "tests/oracle/programs.h"

namespace {

using policy = oracle::rule::policy;

constexpr std::int64_t most_work = 4000;

const oracle::rule rules[] = {
    {policy::srtf},
    {.which = policy::roundrobin, .quantum = 1},
    {.which = policy::roundrobin, .quantum = 3, .preempted_first = true},
    {.which = policy::roundrobin, .quantum = 2147483647},
    {policy::priority},
    {.which = policy::priority, .preemptive = true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const oracle::rule& r : rules) {
        const std::optional<oracle::outcome> want = model::policy(input, r, most_work, programs::name(r));
        if (!want)
            continue;
        const oracle::outcome got = programs::run(r, input);
        if (got.status != want->status || got.out != want->out || got.err != want->err)
            std::abort();
    }
    return 0;
}
