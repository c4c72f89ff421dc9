/*
 * Totals turnaround and waiting times in 64-bit integers, falling back to doubles added in order
 * of completion when the integer total fails the exactness test.
 */
#include "sched/sums.h"

#include "report_format/report_format.h"

namespace sched {

std::optional<running_sums> exact_sums(const batch& b, std::span<const std::int32_t> et)
{
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    b.for_each([&](std::size_t id, const arrival& a) {
        tat += et[id] - a.at;
        wt += et[id] - a.at - a.bt;
    });
    // Testing `tat` covers `wt` too, which is smaller by the bursts: arrival 2, burst 3 and
    // completion 10 add 8 and 5.
    if (report_format::integer_totals_are_exact(tat))
        return running_sums{static_cast<double>(tat), static_cast<double>(wt)};
    return std::nullopt;
}

running_sums sums_in_completion_order(const batch& b, const completions& c)
{
    if (const std::optional<running_sums> exact = exact_sums(b, c.et))
        return *exact;
    running_sums sums;
    // Rounding makes a double sum depend on the order of its terms, so this must follow c.order,
    // not the ids.
    for (std::size_t i = 0; i < c.order.size(); ++i) {
        const std::uint32_t id = c.order[i];
        const arrival& a = b[id];
        sums.tat += static_cast<double>(c.et[id] - a.at);
        sums.wt += static_cast<double>(c.et[id] - a.at - a.bt);
    }
    return sums;
}

} // namespace sched
