// The processes a simulation runs, as read: each one's arrival, its bursts
// (CPU and I/O in turn, from a CPU burst to a CPU burst), and the numbers
// the policies weigh: its priority, and for the proportional and fair
// policies its tickets and nice value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class workload {
public:
    // A process of one CPU burst, as a batch has them.
    void add(std::int32_t arrival, std::int32_t burst)
    {
        arrival_.push_back(arrival);
        bursts_.push_back(burst);
        if (!first_.empty())
            first_.push_back(static_cast<std::uint32_t>(bursts_.size()));
    }
    // A process of `bursts`, CPU first and last, I/O between: an odd count.
    template <class Bursts>
    void add(std::int32_t arrival, const Bursts& bursts)
    {
        if (first_.empty())
            for (std::size_t id = 0; id <= arrival_.size(); ++id)
                first_.push_back(static_cast<std::uint32_t>(id));
        arrival_.push_back(arrival);
        for (const std::int32_t b : bursts)
            bursts_.push_back(b);
        first_.push_back(static_cast<std::uint32_t>(bursts_.size()));
    }
    // The numbers of the process last added; 0, 1 and 0 when never set.
    void set_priority(std::int32_t p) { set(priority_, p, 0); }
    void set_tickets(std::int32_t t) { set(tickets_, t, 1); }
    void set_nice(std::int32_t n) { set(nice_, n, 0); }

    std::size_t size() const { return arrival_.size(); }
    // Whether any process has an I/O burst.
    bool has_io() const { return bursts_.size() > arrival_.size(); }
    std::int32_t arrival(std::size_t id) const { return arrival_[id]; }
    // Bursts 0, 2, 4 ... are on the CPU, 1, 3 ... in I/O.
    std::size_t burst_count(std::size_t id) const { return first_.empty() ? 1 : first_[id + 1] - first_[id]; }
    std::int32_t burst(std::size_t id, std::size_t k) const { return bursts_[(first_.empty() ? id : first_[id]) + k]; }
    std::int32_t priority(std::size_t id) const { return get(priority_, id, 0); }
    // The bursts of all the processes.
    std::size_t burst_total() const { return bursts_.size(); }
    // Fetches ahead where the bursts of `id` start, for a workload with
    // I/O, and then its bursts, which reads where they start.
    void prefetch_start(std::size_t id) const { __builtin_prefetch(&first_[id]); }
    void prefetch_bursts(std::size_t id) const { __builtin_prefetch(&bursts_[first_[id]]); }
    void prefetch_priority(std::size_t id) const
    {
        if (id < priority_.size())
            __builtin_prefetch(&priority_[id]);
    }
    std::int32_t tickets(std::size_t id) const { return get(tickets_, id, 1); }
    std::int32_t nice(std::size_t id) const { return get(nice_, id, 0); }

    // The sums of a process's CPU bursts and of its I/O bursts.
    std::int64_t total_cpu(std::size_t id) const { return total(id, 0); }
    std::int64_t total_io(std::size_t id) const { return total(id, 1); }

private:
    std::int64_t total(std::size_t id, std::size_t parity) const
    {
        std::int64_t sum = 0;
        for (std::size_t k = parity; k < burst_count(id); k += 2)
            sum += burst(id, k);
        return sum;
    }
    // A column that stays empty until a process sets it.
    void set(std::vector<std::int32_t>& column, std::int32_t value, std::int32_t unset)
    {
        column.resize(arrival_.size(), unset);
        column.back() = value;
    }
    static std::int32_t get(const std::vector<std::int32_t>& column, std::size_t id, std::int32_t unset)
    {
        return id < column.size() ? column[id] : unset;
    }

    std::vector<std::int32_t> arrival_;
    std::vector<std::int32_t> bursts_;
    // Where each process's bursts start, and past the last its end; empty
    // while every process has one burst, the k-th process's the k-th.
    std::vector<std::uint32_t> first_;
    std::vector<std::int32_t> priority_;
    std::vector<std::int32_t> tickets_;
    std::vector<std::int32_t> nice_;
};

} // namespace engine
