#include "tests/oracle/oracle.h"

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
    std::stable_sort(table.begin(), table.end(), [cmp](const proc& a, const proc& b) { return cmp(&a, &b) < 0; });
}

const std::string dialogue = "Number of processes: Arrival time and Burst time:\n";

// The loops keep the clock in 64 bits so that they can tell when the
// programs must give up.
bool too_late(std::int64_t et)
{
    return et > 2147483647;
}

outcome overflow(const proc& p)
{
    return {dialogue, "process " + std::to_string(p.id) + ": completion time exceeds 2147483647", 1};
}

outcome report(std::vector<proc> table, double tat_sum, double wt_sum)
{
    std::string text = dialogue + "ID\tAT\tBT\tET\tTAT\tWT\n";
    stable_sort(table, proc_cmp_id);
    char line[256];
    for (const proc& p : table) {
        std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\n", p.id, p.at, p.bt, p.et, p.tat, p.wt);
        text += line;
    }
    const auto count = static_cast<double>(table.size());
    std::snprintf(line, sizeof line, "avg:\t\t\t\t%lg\t%lg\n", tat_sum / count, wt_sum / count);
    return {text + line, "", 0};
}

} // namespace

std::string batch_text(std::span<const arrival> batch)
{
    std::string text = std::to_string(batch.size()) + "\n";
    for (const arrival& a : batch)
        text += std::to_string(a.at) + " " + std::to_string(a.bt) + "\n";
    return text;
}

outcome fcfs_run(std::span<const arrival> batch)
{
    std::vector<proc> table = read_table(batch, 0);
    stable_sort(table, fcfs::proc_cmp);
    std::int64_t clock = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    for (proc& p : table) {
        const std::int64_t et = std::max<std::int64_t>(clock, p.at) + p.bt;
        if (too_late(et))
            return overflow(p);
        p.et = static_cast<std::int32_t>(et);
        clock = p.et;
        p.tat = p.et - p.at;
        p.wt = p.tat - p.bt;
        tat_sum += p.tat;
        wt_sum += p.wt;
    }
    return report(table, tat_sum, wt_sum);
}

outcome sjf_run(std::span<const arrival> batch)
{
    std::vector<proc> table = read_table(batch, -1);
    stable_sort(table, sjf::proc_cmp);
    const int count = static_cast<int>(table.size());
    std::int64_t clock = 0;
    int finished = 0;
    double tat_sum = 0.0;
    double wt_sum = 0.0;
    while (finished < count) {
        std::int64_t earliest = 2147483647;
        for (proc& p : table) {
            if (p.et == -1)
                earliest = std::min<std::int64_t>(earliest, p.at);
            if (p.et == -1 && p.at <= clock) {
                ++finished;
                const std::int64_t et = std::max<std::int64_t>(clock, p.at) + p.bt;
                if (too_late(et))
                    return overflow(p);
                p.et = static_cast<std::int32_t>(et);
                clock = p.et;
                p.tat = p.et - p.at;
                p.wt = p.tat - p.bt;
                tat_sum += p.tat;
                wt_sum += p.wt;
                break;
            }
        }
        clock = std::max(clock, earliest);
    }
    return report(table, tat_sum, wt_sum);
}

} // namespace oracle
