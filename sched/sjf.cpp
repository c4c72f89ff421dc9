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

constexpr std::size_t ahead = sched::prefetch_ahead;

// A process's rank is its place in order of burst time, input order among
// equal bursts: the smaller the rank, the shorter the job.
//
// The ranks in a word of the ready set mostly share one burst, since ranks
// come in burst order: that burst is kept for each word, so that running a
// job reads a table small enough for the cache, not one that is not. (At a
// million processes, sjf takes 1.6 times as long without it.)
class burst_ranks {
public:
    // `rank_of` is given the rank of each process, by id.
    burst_ranks(const sched::batch& b, sched::large_vector<std::uint32_t>& rank_of)
        : by_rank_(sched::by_burst(b, &rank_of)), word_burst_((by_rank_.size() + 63) / 64)
    {
        for (std::size_t word = 0; word < word_burst_.size(); ++word) {
            const std::int32_t first = by_rank_[64 * word].key;
            const std::int32_t last = by_rank_[std::min(64 * word + 63, by_rank_.size() - 1)].key;
            word_burst_[word] = first == last ? first : -1;
        }
    }

    std::int32_t burst(std::size_t rank) const
    {
        const std::int32_t shared = word_burst_[rank / 64];
        return shared >= 0 ? shared : by_rank_[rank].key;
    }
    std::uint32_t id(std::size_t rank) const { return by_rank_[rank].index; }
    void prefetch(std::size_t rank) const { __builtin_prefetch(&by_rank_[rank]); }

private:
    sched::large_vector<sched::keyed> by_rank_;
    std::vector<std::int32_t> word_burst_; // -1 where the bursts differ
};

// Hierarchical bitmap over the ranks 0 ... size-1: a bit a rank, and above
// those bits one level of summary bits after another, each bit saying
// whether its 64 bits below have one set; the smallest rank in the set is
// found with one count of trailing zeros a level. The twist: the smallest
// is kept at hand, and taking it out finds the next from the lowest level
// the removal reached, not from the top; as it does not wait for the next
// admissions, it overlaps the run. (The loop took 22 ms instead of 27 at a
// million processes.)
class ready_set {
public:
    explicit ready_set(std::size_t size)
    {
        do {
            size = std::max<std::size_t>((size + 63) / 64, 1);
            levels_.emplace_back(size);
        } while (size > 1);
    }

    bool empty() const { return smallest_ == none; }

    void insert(std::size_t rank)
    {
        smallest_ = std::min(smallest_, rank);
        for (auto& level : levels_) {
            level[rank / 64] |= std::uint64_t{1} << (rank % 64);
            rank /= 64;
        }
    }

    // The smallest rank, taken out of the set; the set must not be empty.
    std::size_t take_smallest()
    {
        const std::size_t taken = smallest_;
        // Its bit is cleared, and each summary bit whose word below is left
        // empty. No rank below it is in the set, so the lowest bit of the
        // first word left with one set leads down to the next smallest.
        std::size_t index = taken;
        std::size_t level = 0;
        for (;; ++level) {
            if (level == levels_.size()) {
                smallest_ = none;
                return taken;
            }
            std::uint64_t& word = levels_[level][index / 64];
            word &= ~(std::uint64_t{1} << (index % 64));
            if (word != 0)
                break;
            index /= 64;
        }
        std::size_t rank = index / 64;
        for (std::size_t below = level + 1; below-- > 0;)
            rank = rank * 64 + static_cast<std::size_t>(std::countr_zero(levels_[below][rank]));
        smallest_ = rank;
        return taken;
    }

private:
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    std::vector<std::vector<std::uint64_t>> levels_; // the bits first, the single top word last
    std::size_t smallest_ = none;
};

// The processes in order of arrival, named by rank instead of id.
void name_by_rank(sched::large_vector<sched::keyed>& arrivals, sched::large_vector<std::uint32_t> rank_of)
{
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (i + ahead < arrivals.size())
            __builtin_prefetch(&rank_of[arrivals[i + ahead].index]);
        arrivals[i].index = rank_of[arrivals[i].index];
    }
}

// The jobs in the order they ran, each with its completion time and rank,
// turned into the schedule by id.
sched::schedule by_id(sched::large_vector<sched::keyed> runs, const burst_ranks& ranks)
{
    sched::large_vector<std::int32_t> completion(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i + 2 * ahead < runs.size())
            ranks.prefetch(runs[i + 2 * ahead].index);
        if (i + ahead < runs.size())
            __builtin_prefetch(&completion[ranks.id(runs[i + ahead].index)], 1);
        runs[i].index = ranks.id(runs[i].index);
        completion[runs[i].index] = runs[i].key;
    }
    return {std::move(completion), std::move(runs)};
}

} // namespace

sched::schedule schedule(const sched::batch& b)
{
    const std::size_t size = b.size();
    // Sorted first, while the least else is held: the peak of memory.
    sched::large_vector<sched::keyed> arrivals = sched::by_arrival(b);
    sched::large_vector<std::uint32_t> rank_of;
    const burst_ranks ranks(b, rank_of);
    name_by_rank(arrivals, std::move(rank_of));

    ready_set ready(size);
    std::size_t admitted = 0;
    std::size_t finished = 0;
    std::int64_t clock = 0;
    while (finished < size) {
        // Admit the processes that have arrived.
        for (; admitted < size && arrivals[admitted].key <= clock; ++admitted)
            ready.insert(arrivals[admitted].index);
        if (ready.empty()) {
            clock = arrivals[admitted].key; // idle until the next arrival
            continue;
        }
        // Run the shortest ready job, ties in input order, to completion.
        const std::size_t rank = ready.take_smallest();
        clock += ranks.burst(rank);
        if (clock > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
            sched::reject_late_completion(ranks.id(rank));
        // An admitted arrival is not looked at again, and no more have
        // finished than were admitted: its slot records the run.
        arrivals[finished++] = {static_cast<std::int32_t>(clock), static_cast<std::uint32_t>(rank)};
    }
    return by_id(std::move(arrivals), ranks);
}

} // namespace sjf
