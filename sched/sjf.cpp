#include "sched/sjf.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace sjf {

int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->bt - static_cast<const proc*>(b)->bt;
}

namespace {

// A set of ranks 0 … size-1 with the smallest one found in a few steps: a
// bit a rank, and above those bits one level of summary bits after another,
// each bit saying whether its 64 bits below have one set.
class rank_set {
public:
    explicit rank_set(std::size_t size)
    {
        do {
            size = std::max<std::size_t>((size + 63) / 64, 1);
            levels_.emplace_back(size);
        } while (size > 1);
    }

    bool empty() const { return levels_.back()[0] == 0; }

    void insert(std::size_t rank)
    {
        for (auto& level : levels_) {
            level[rank / 64] |= std::uint64_t{1} << (rank % 64);
            rank /= 64;
        }
    }

    // The smallest rank, taken out of the set; the set must not be empty.
    std::size_t take_smallest()
    {
        std::size_t rank = 0;
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level)
            rank = rank * 64 + static_cast<std::size_t>(std::countr_zero((*level)[rank]));
        std::size_t index = rank;
        for (auto& level : levels_) {
            std::uint64_t& word = level[index / 64];
            word &= ~(std::uint64_t{1} << (index % 64));
            if (word != 0)
                break;
            index /= 64;
        }
        return rank;
    }

private:
    std::vector<std::vector<std::uint64_t>> levels_; // the bits first, the single top word last
};

} // namespace

// A process's rank is its place in burst order, input order among equal
// bursts, so the smallest ready rank is the shortest ready job. Processes
// become ready in order of arrival as the clock passes their arrival time,
// and each decision takes a few steps instead of a scan of the whole table.
void schedule(std::span<proc> table, sched::running_sums& sums)
{
    const std::size_t size = table.size();
    // Arrival times with table positions, turned into ranks below.
    std::vector<sched::keyed> events = sched::sort_by(table, &proc::at);
    // Burst and position of each rank; a rank's burst gives way to its
    // completion time once it has run.
    std::vector<sched::keyed> by_rank = sched::sort_by(table, &proc::bt);
    std::vector<std::uint32_t> rank_of(size);
    for (std::size_t rank = 0; rank < size; ++rank)
        rank_of[by_rank[rank].index] = static_cast<std::uint32_t>(rank);
    for (sched::keyed& event : events)
        event.index = rank_of[event.index];

    // Ranks run in burst order, so the 64 ranks of a word of the set mostly
    // share one burst; that burst, or -1 when they do not, is found here
    // without a look at `by_rank`, which is too large to stay in the cache.
    std::vector<std::int32_t> word_burst((size + 63) / 64);
    for (std::size_t word = 0; word < word_burst.size(); ++word) {
        const std::int32_t first = by_rank[64 * word].key;
        const std::int32_t last = by_rank[std::min(64 * word + 63, size - 1)].key;
        word_burst[word] = first == last ? first : -1;
    }

    // The ranks in order of completion overwrite the arrivals already taken
    // in: there are never more completions than arrivals taken.
    rank_set ready(size);
    std::size_t arrived = 0;
    std::size_t finished = 0;
    std::int64_t clock = 0;
    while (finished < size) {
        for (; arrived < size && events[arrived].key <= clock; ++arrived) {
            const std::uint32_t rank = events[arrived].index;
            ready.insert(rank);
            __builtin_prefetch(&by_rank[rank], 1);
        }
        if (ready.empty()) {
            clock = events[arrived].key; // idle until the next arrival
            continue;
        }
        const std::size_t rank = ready.take_smallest();
        const std::int32_t shared = word_burst[rank / 64];
        const std::int32_t burst = shared >= 0 ? shared : by_rank[rank].key;
        clock += burst;
        if (clock > std::numeric_limits<std::int32_t>::max())
            sched::reject_late_completion(static_cast<std::int32_t>(by_rank[rank].index));
        by_rank[rank].key = static_cast<std::int32_t>(clock);
        events[finished++].index = static_cast<std::uint32_t>(rank);
    }

    // The table is filled in in its own order, the completion times gathered
    // from their ranks.
    constexpr std::size_t ahead = 16;
    std::int64_t tat_total = 0;
    std::int64_t wt_total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (i + ahead < size)
            __builtin_prefetch(&by_rank[rank_of[i + ahead]]);
        proc& p = table[i];
        sched::set_completion(p, by_rank[rank_of[i]].key);
        tat_total += p.tat;
        wt_total += p.wt;
    }
    // The sums are those of adding up in order of completion. The times are
    // whole and not negative, so while the total is at most 2^53 every
    // partial sum is exact in a double, and any order gives the same bits.
    if (tat_total <= std::int64_t{1} << 53) {
        sums.tat += static_cast<double>(tat_total);
        sums.wt += static_cast<double>(wt_total);
        return;
    }
    for (const sched::keyed& done : events) {
        const proc& p = table[by_rank[done.index].index];
        sums.tat += static_cast<double>(p.tat);
        sums.wt += static_cast<double>(p.wt);
    }
}

} // namespace sjf
