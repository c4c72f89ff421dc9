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
            const std::int32_t first = by_rank_[64 * word].time;
            const std::int32_t last = by_rank_[std::min(64 * word + 63, by_rank_.size() - 1)].time;
            word_burst_[word] = first == last ? first : -1;
        }
    }

    std::int32_t burst(std::size_t rank) const
    {
        const std::int32_t shared = word_burst_[rank / 64];
        return shared >= 0 ? shared : by_rank_[rank].time;
    }
    std::uint32_t id(std::size_t rank) const { return by_rank_[rank].id; }
    void prefetch(std::size_t rank) const { __builtin_prefetch(&by_rank_[rank]); }

private:
    sched::large_vector<sched::timed_id> by_rank_; // each burst with its id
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

// The one array of pairs that sjf keeps beside the ranks, used three ways
// in turn, so that the schedule takes no memory of its own: first the
// processes in order of arrival, each with its rank; then, as the
// processes are admitted in that order and their slots are not read again,
// the runs, the k-th in slot k, as no more have run than were admitted;
// last the order of completion, each run by its id. (With an array of the
// runs of its own, sjf's peak measured 36 bytes a process instead of 28.)
class arrivals_then_runs {
public:
    // The pairs (arrival time, id) in order of arrival, their ids made ranks.
    arrivals_then_runs(sched::large_vector<sched::timed_id> by_arrival, sched::large_vector<std::uint32_t> rank_of)
        : slots_(std::move(by_arrival))
    {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (i + ahead < slots_.size())
                __builtin_prefetch(&rank_of[slots_[i + ahead].id]);
            slots_[i].id = rank_of[slots_[i].id];
        }
    }

    std::size_t size() const { return slots_.size(); }

    // The i-th process to arrive, until it is admitted.
    std::int32_t arrival_time(std::size_t i) const { return slots_[i].time; }
    std::uint32_t arrival_rank(std::size_t i) const { return slots_[i].id; }

    // The k-th run, in the slot of an arrival already admitted.
    void record_run(std::size_t k, std::int64_t et, std::size_t rank)
    {
        slots_[k] = {static_cast<std::int32_t>(et), static_cast<std::uint32_t>(rank)};
    }

    // Once every process has run: the completion times by id, and the
    // runs, named by id, as the order of completion.
    sched::completions by_id(const burst_ranks& ranks) &&
    {
        sched::large_vector<std::int32_t> et(slots_.size());
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (i + 2 * ahead < slots_.size())
                ranks.prefetch(run_rank(i + 2 * ahead));
            if (i + ahead < slots_.size())
                __builtin_prefetch(&et[ranks.id(run_rank(i + ahead))], 1);
            const std::uint32_t id = ranks.id(run_rank(i));
            et[id] = slots_[i].time;
            slots_[i].id = id;
        }
        return {std::move(et), sched::completion_order(std::move(slots_))};
    }

private:
    std::uint32_t run_rank(std::size_t k) const { return slots_[k].id; }

    // (arrival time, rank), then (completion time, rank), then
    // (completion time, id).
    sched::large_vector<sched::timed_id> slots_;
};

} // namespace

sched::completions schedule(const sched::batch& b)
{
    const std::size_t size = b.size();
    // Sorted first, while the least else is held: the peak of memory.
    sched::large_vector<sched::timed_id> by_arrival = sched::by_arrival(b);
    sched::large_vector<std::uint32_t> rank_of;
    const burst_ranks ranks(b, rank_of);
    arrivals_then_runs slots(std::move(by_arrival), std::move(rank_of));

    ready_set ready(size);
    std::size_t admitted = 0;
    std::size_t finished = 0;
    std::int64_t clock = 0;
    while (finished < size) {
        // Admit the processes that have arrived.
        for (; admitted < size && slots.arrival_time(admitted) <= clock; ++admitted)
            ready.insert(slots.arrival_rank(admitted));
        if (ready.empty()) {
            clock = slots.arrival_time(admitted); // idle until the next arrival
            continue;
        }
        // Run the shortest ready job, ties in input order, to completion.
        const std::size_t rank = ready.take_smallest();
        clock += ranks.burst(rank);
        if (clock > std::numeric_limits<std::int32_t>::max()) [[unlikely]]
            sched::reject_late_completion(ranks.id(rank));
        slots.record_run(finished++, clock, rank);
    }
    return std::move(slots).by_id(ranks);
}

} // namespace sjf
