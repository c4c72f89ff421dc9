#include "sched/sjf.h"

#include "sched/ready_set.h"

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
    std::uint32_t id(std::size_t rank) const { return by_rank_[rank].process; }
    void prefetch(std::size_t rank) const { __builtin_prefetch(&by_rank_[rank]); }

private:
    sched::large_vector<sched::timed_id> by_rank_; // each burst with its id
    std::vector<std::int32_t> word_burst_; // -1 where the bursts differ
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
                __builtin_prefetch(&rank_of[slots_[i + ahead].process]);
            slots_[i].process = rank_of[slots_[i].process];
        }
    }

    std::size_t size() const { return slots_.size(); }

    // The i-th process to arrive, until it is admitted.
    std::int32_t arrival_time(std::size_t i) const { return slots_[i].time; }
    std::uint32_t arrival_rank(std::size_t i) const { return slots_[i].process; }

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
            slots_[i].process = id;
        }
        return {std::move(et), sched::completion_order(std::move(slots_))};
    }

private:
    std::uint32_t run_rank(std::size_t k) const { return slots_[k].process; }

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

    sched::ready_set ready(size);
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
