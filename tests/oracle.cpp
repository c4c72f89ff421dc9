/*
 * Works out the full stdout expected of the two schedulers by replaying a batch in the plainest
 * way. Each output function turns the batch into a table whose IDs are the input positions, sorts
 * it with the policy's own comparator, walks it with an integer clock to fill in the times, and
 * hands the table and the two sums to one shared printer.
 */
#include "tests/oracle.h"

#include <algorithm>
#include <cstdio>

#include "sched/fcfs.h"
#include "sched/sjf.h"

namespace oracle {

namespace {

std::vector<proc> read_table(std::span<const arrival> batch, std::int32_t et)
{
    std::vector<proc> table;
    for (std::size_t i = 0; i < batch.size(); ++i)
        table.push_back({static_cast<std::int32_t>(i), batch[i].at, batch[i].bt, et, 0, 0});
    return table;
}

// qsort promises no order among equal keys; the programs keep input order.
void stable_sort(std::vector<proc>& table, int (*cmp)(const void*, const void*))
{
    std::stable_sort(table.begin(), table.end(),
                     [cmp](const proc& a, const proc& b) { return cmp(&a, &b) < 0; });
}

std::string report(std::vector<proc> table, double tat_sum, double wt_sum)
{
    std::string text = "Number of processes: Arrival time and Burst time:\nID\tAT\tBT\tET\tTAT\tWT\n";
    // The table came in by value, so sorting it back to ID order leaves the caller's run order
    // alone.
    stable_sort(table, proc_cmp_id);
    char line[256];
    for (const proc& p : table) {
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\n", p.id, p.at, p.bt, p.et, p.tat, p.wt);
        text += line;
    }
    const auto count = static_cast<double>(table.size());
    std::snprintf(line, sizeof line, "avg:\t\t\t\t%lg\t%lg\n", tat_sum / count, wt_sum / count);
    return text + line;
}

} // namespace

std::string batch_text(std::span<const arrival> batch)
{
    std::string text = std::to_string(batch.size()) + "\n";
    for (const arrival& a : batch)
        text += std::to_string(a.at) + " " + std::to_string(a.bt) + "\n";
    return text;
}

std::string fcfs_output(std::span<const arrival> batch)
{
    std::vector<proc> table = read_table(batch, 0);
    stable_sort(table, fcfs::proc_cmp);
    int clock = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    for (proc& p : table) {
        p.et = std::max(clock, p.at) + p.bt;
        clock = p.et;
        p.tat = p.et - p.at;
        p.wt = p.tat - p.bt;
        tat_sum += p.tat;
        wt_sum += p.wt;
    }
    return report(table, tat_sum, wt_sum);
}

std::string sjf_output(std::span<const arrival> batch)
{
    // An ET of -1 marks a process that has not run yet.
    std::vector<proc> table = read_table(batch, -1);
    stable_sort(table, sjf::proc_cmp);
    const int count = static_cast<int>(table.size());
    int clock = 0;
    int finished = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    while (finished < count) {
        int earliest = 2147483647;
        // Every pass starts again at the front, so the first arrived, unfinished process in
        // comparator order runs; the break forces a fresh scan with the new clock.
        for (proc& p : table) {
            if (p.et == -1)
                earliest = std::min(earliest, p.at);
            if (p.et == -1 && p.at <= clock) {
                ++finished;
                p.et = std::max(clock, p.at) + p.bt;
                clock = p.et;
                p.tat = p.et - p.at;
                p.wt = p.tat - p.bt;
                tat_sum += p.tat;
                wt_sum += p.wt;
                break;
            }
        }
        // After a run this changes nothing, as `earliest` is no later than the arrival just
        // served. With nothing arrived it jumps the idle gap: at clock 3 with arrivals 7 and 9
        // left, it gives 7.
        clock = std::max(clock, earliest);
    }
    return report(table, tat_sum, wt_sum);
}

} // namespace oracle
