#include "sched/report_writer.h"

#include "report_format/report_format.h"
#include "sched/lines.h"

namespace sched {

namespace {

// Every field of a valid row is at least 0: times are, and a process
// neither completes before it arrives nor waits less than nothing.
template <bool with_priority>
void write_rows(io::output& out, const batch& b, std::span<const std::int32_t> et)
{
    b.for_each([&](std::size_t id, const arrival& a) {
        const auto at = static_cast<std::uint32_t>(a.at);
        const auto bt = static_cast<std::uint32_t>(a.bt);
        const auto done = static_cast<std::uint32_t>(et[id]);
        if constexpr (with_priority) {
            const auto pr = static_cast<std::uint32_t>(b.priority(id));
            write_line<report_format::priority_fields>(
                out, {static_cast<std::uint32_t>(id), at, bt, pr, done, done - at, done - at - bt});
        } else {
            write_line<report_format::fields>(
                out, {static_cast<std::uint32_t>(id), at, bt, done, done - at, done - at - bt});
        }
    });
}

} // namespace

void write_report(io::output& out, const batch& b, std::span<const std::int32_t> et, const running_sums& sums)
{
    out.write(b.has_priorities() ? report_format::priority_header : report_format::header);
    if (b.has_priorities())
        write_rows<true>(out, b, et);
    else
        write_rows<false>(out, b, et);
    // With no processes both averages are 0/0.
    const auto count = static_cast<double>(b.size());
    out.write(report_format::averages_line(sums.tat / count, sums.wt / count,
                                           b.has_priorities() ? report_format::priority_averages_prefix
                                                              : report_format::averages_prefix));
}

} // namespace sched
