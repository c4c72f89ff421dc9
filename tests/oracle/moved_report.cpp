/*
 * Rebuilds a table by id from the reading's runs, shifts some completion times by amounts drawn
 * from the seed, and prints it with whatever depends on ET derived last. The seed is the sole
 * source of chance, so equal arguments give equal text.
 */
#include "tests/oracle/moved_report.h"

#include <array>
#include <cstdio>
#include <vector>

namespace model {

std::string moved_report(const report_reading& real, std::uint32_t seed, std::int64_t reach)
{
    struct row {
        std::int64_t at, bt, et;
    };
    std::vector<row> rows(real.runs.size());
    // The id is the index, so the runs must hold one for each id from 0 to size - 1.
    for (const report_run& r : real.runs)
        rows[static_cast<std::size_t>(r.id)] = {r.arrival, r.end - r.start, r.end};
    if (rows.empty())
        return {};
    // A linear congruential generator, its low bits dropped.
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return seed >> 8;
    };
    // With a reach of 5 the span is 11: draws of 0 to 10, less 5, give shifts from -5 to 5.
    const auto span = static_cast<std::uint32_t>(2 * reach + 1);
    // The right side of += is evaluated first, so the shift is drawn before the row. A row may be
    // drawn twice, its shifts adding up.
    for (std::uint32_t moves = 1 + next() % 3; moves > 0; --moves)
        rows[next() % rows.size()].et += static_cast<std::int64_t>(next() % span) - reach;
    std::string text = "ID\tAT\tBT\tET\tTAT\tWT\n";
    std::int64_t tat = 0;
    std::int64_t wt = 0;
    for (std::size_t id = 0; id < rows.size(); ++id) {
        const row& r = rows[id];
        text += std::to_string(id) + "\t" + std::to_string(r.at) + "\t" + std::to_string(r.bt) + "\t" +
            std::to_string(r.et) + "\t" + std::to_string(r.et - r.at) + "\t" + std::to_string(r.et - r.at - r.bt) +
            "\n";
        tat += r.et - r.at;
        wt += r.et - r.at - r.bt;
    }
    const auto count = static_cast<double>(rows.size());
    std::array<char, 128> averages{};
    std::snprintf(averages.data(), averages.size(), "avg:\t\t\t\t%lg\t%lg\n", static_cast<double>(tat) / count,
                  static_cast<double>(wt) / count);
    return text + averages.data();
}

} // namespace model
