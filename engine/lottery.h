// Lottery scheduling: at every pick a draw is taken, and the winning
// ticket is the draw modulo the tickets of the ready processes, who hold
// consecutive ranges of them in ID order (the lowest ID from 0). A process
// runs at most a quantum a pick; at its end it joins the ready processes
// for the next draw, also when none other is ready, so that a list of
// draws is used up a quantum at a time.
//
// The ready processes sit in blocks of 256 ids, each block's in ID order
// with their tickets, under a Fenwick tree of the blocks' tickets: a
// process joins or leaves in log(n / 256), and a ticket's owner is one
// descent of the tree to its block, then a walk of the block's few ready
// processes. The tree and the blocks in use stay in the cache, where a tree
// over single ids and an array by id missed it at every level of a draw.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/workload.h"
#include "message/message.h"
#include "seeded/seeded.h"

namespace engine {

// Where a lottery's draws come from: the seeded generator, each draw the
// top 31 bits of a xoshiro256** number, or a list given.
class lottery_draws {
public:
    explicit lottery_draws(std::uint64_t seed) : seeder_(seed), generator_(seeder_) {}
    explicit lottery_draws(std::span<const std::uint64_t> given)
        : seeder_(0), generator_(seeder_), given_(given), listed_(true)
    {
    }

    // The next draw, left to be taken.
    std::uint64_t peek()
    {
        if (!ahead_) {
            if (listed_ && taken_ == given_.size())
                message::fail({"--random", "the draws ran out at draw " + std::to_string(taken_ + 1)});
            next_ = listed_ ? given_[taken_] : generator_.next() >> 33;
            ahead_ = true;
        }
        return next_;
    }
    std::uint64_t take()
    {
        const std::uint64_t d = peek();
        ahead_ = false;
        ++taken_;
        return d;
    }
    std::size_t taken() const { return taken_; }

private:
    seeded::splitmix64 seeder_;
    seeded::xoshiro256 generator_;
    std::span<const std::uint64_t> given_;
    bool listed_ = false;
    bool ahead_ = false;
    std::uint64_t next_ = 0;
    std::size_t taken_ = 0;
};

class lottery_policy {
public:
    lottery_policy(const workload& w, std::int64_t quantum, lottery_draws draws)
        : w_(w), quantum_(quantum), draws_(draws), blocks_((w.size() + block - 1) / block)
    {
        while (top_ < blocks_.size())
            top_ *= 2;
        tree_.assign(top_ + 1, 0);
    }
    // The engine ends a quantum with a pick, also when no one else is ready.
    static constexpr bool picks_every_quantum = true;

    std::int64_t quantum() const { return quantum_; }
    static bool preemptive() { return false; }
    static std::uint32_t rank(std::uint32_t, std::int32_t) { return 0; }
    static void prefetch(std::uint32_t) {}
    static const char* rule() { return "the lottery"; }

    void join(const ready& r, bool)
    {
        const std::size_t b = r.id / block;
        std::vector<entry>& members = blocks_[b];
        const auto at = std::lower_bound(members.begin(), members.end(), r.id,
                                         [](const entry& e, std::uint32_t id) { return e.r.id < id; });
        members.insert(at, {r, w_.tickets(r.id)});
        add(b, w_.tickets(r.id));
        ++size_;
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const ready& peek() const { return of(owner(winning())).r; }
    ready take()
    {
        const place at = owner(winning());
        draws_.take();
        std::vector<entry>& members = blocks_[at.block];
        const entry e = members[at.rank];
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(at.rank));
        add(at.block, -std::int64_t{e.tickets});
        --size_;
        return e.r;
    }
    // The first n in ID order, the order of their ranges, each with its range.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        std::int64_t ticket = 0;
        for (std::size_t i = 0; i < n && i < size_; ++i) {
            const entry& e = of(owner(ticket));
            visit(e.r, "tickets " + std::to_string(ticket) + "-" + std::to_string(ticket + e.tickets - 1));
            ticket += e.tickets;
        }
    }
    // The draw and the winning ticket of the range of tickets ready.
    std::string why() const
    {
        std::string text = "draw ";
        text += std::to_string(draws_.peek());
        text += ", ticket " + std::to_string(winning());
        text += " of 0-" + std::to_string(total_ - 1);
        return text;
    }

private:
    static constexpr std::size_t block = 256;
    struct entry {
        ready r;
        std::int32_t tickets;
    };
    // A ready process's place: its block, and how many ready ids of the
    // block are below it.
    struct place {
        std::size_t block;
        std::size_t rank;
    };

    std::int64_t winning() const
    {
        return static_cast<std::int64_t>(draws_.peek() % static_cast<std::uint64_t>(total_));
    }
    void add(std::size_t b, std::int64_t tickets)
    {
        total_ += tickets;
        for (std::size_t i = b + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += tickets;
    }
    const entry& of(place at) const { return blocks_[at.block][at.rank]; }
    // The place whose range holds `ticket`: the block after the longest
    // prefix of blocks holding no more than `ticket` tickets, found a power
    // of two at a time (the tree padded to a power of two by empty blocks),
    // then the ready process in it where the rest runs out.
    place owner(std::int64_t ticket) const
    {
        std::size_t at = 0;
        for (std::size_t step = top_ / 2; step > 0; step /= 2) {
            // Without a branch, as which way a draw goes cannot be foretold:
            // -q 10 on a million processes took 1.7 s instead of 2.2.
            const std::int64_t below = tree_[at + step];
            const std::int64_t right = -std::int64_t{below <= ticket}; // all ones or none
            at += step & static_cast<std::size_t>(right);
            ticket -= below & right;
        }
        const std::vector<entry>& members = blocks_[at];
        std::size_t k = 0;
        while (ticket >= members[k].tickets)
            ticket -= members[k++].tickets;
        return {at, k};
    }

    const workload& w_;
    std::int64_t quantum_;
    mutable lottery_draws draws_; // a draw looked at is read ahead, not taken
    std::vector<std::vector<entry>> blocks_; // by block: its ready processes in ID order
    std::size_t top_ = 1; // the blocks, padded to a power of two
    std::vector<std::int64_t> tree_; // tree_[i]: the tickets of blocks i - (i & -i) to i - 1
    std::size_t size_ = 0;
    std::int64_t total_ = 0;
};

} // namespace engine
