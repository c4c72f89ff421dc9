// Lottery scheduling: at every pick a draw is taken, and the winning
// ticket is the draw modulo the tickets of the ready processes, who hold
// consecutive ranges of them in ID order (the lowest ID from 0). A process
// runs at most a quantum a pick; at its end it joins the ready processes
// for the next draw, also when none other is ready, so that a list of
// draws is used up a quantum at a time.
//
// The ready processes sit in blocks of 256 ids, each block's in ID order
// with their tickets, under a tree of the blocks' tickets: a process joins
// or leaves in log(n / 256), and a ticket's owner is one descent of the
// tree to its block, then a walk of the block's few ready processes. The
// tree and the blocks in use stay in the cache, where a tree over single
// ids and an array by id missed it at every level of a draw.
// The tree is a B-tree of running sums: a node of 8 children is a cache
// line of where each child's tickets start, so that a descent reads one
// line a level, 4 for 4096 blocks, where a Fenwick tree read 12 lines.
// The one taken last stays in its block and in the tree until they are
// read again: most come back at the end of their quantum before that, and
// then nothing moves. At a million processes, -q 10 took 1.0 s instead of
// 1.4 (rr 0.31), and at 1e5 270 million instructions instead of 361 (rr
// 142), where most draws have one process ready.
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
        std::size_t nodes = 1;
        for (std::size_t leaves = fanout; leaves < blocks_.size(); leaves *= fanout) {
            ++levels_;
            nodes += leaves;
        }
        tree_.assign(nodes, node{});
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
        ++size_;
        newest_ = r.id;
        if (r.id == put_off_.id) { // back at the end of its quantum: it never left
            total_ += put_off_.tickets;
            of(put_off_.at).r = r;
            put_off_.id = no_process;
            return;
        }
        const std::size_t b = r.id / block;
        std::vector<entry>& members = blocks_[b];
        const auto at = find(members, r.id);
        if (put_off_.id != no_process && put_off_.at.block == b &&
            static_cast<std::size_t>(at - members.begin()) <= put_off_.at.rank)
            ++put_off_.at.rank; // the one put off moves up a place
        members.insert(at, {r, w_.tickets(r.id)});
        add(b, w_.tickets(r.id));
        total_ += w_.tickets(r.id);
    }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const ready& peek() const { return of(drawn()).r; }
    ready take()
    {
        const place at = drawn();
        draws_.take();
        const entry& e = of(at);
        put_off_ = {e.r.id, e.tickets, at};
        if (e.r.id == newest_)
            newest_ = no_process;
        total_ -= e.tickets;
        --size_;
        return e.r;
    }
    // The first n in ID order, the order of their ranges, each with its range.
    template <class Visit>
    void first(std::size_t n, Visit&& visit) const
    {
        settle();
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
    // Adds `tickets` to block b: at each level, to the starts of the
    // children after the one on the way to b.
    void add(std::size_t b, std::int64_t tickets) const
    {
        std::size_t first = 0; // the level's first node
        std::size_t count = 1; // its nodes
        for (std::size_t level = 0; level <= levels_; ++level) {
            const std::size_t shift = 3 * (levels_ - level);
            node& n = tree_[first + (b >> shift >> 3)];
            const std::size_t child = (b >> shift) & (fanout - 1);
            for (std::size_t j = 1; j < fanout; ++j)
                n.start[j] += tickets & -std::int64_t{j > child};
            first += count;
            count *= fanout;
        }
    }
    entry& of(place at) const { return blocks_[at.block][at.rank]; }
    static std::vector<entry>::iterator find(std::vector<entry>& members, std::uint32_t id)
    {
        return std::lower_bound(members.begin(), members.end(), id,
                                [](const entry& e, std::uint32_t i) { return e.r.id < i; });
    }
    // The one taken last leaves the blocks and the tree now.
    void settle() const
    {
        if (put_off_.id == no_process)
            return;
        std::vector<entry>& members = blocks_[put_off_.at.block];
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(put_off_.at.rank));
        add(put_off_.at.block, -std::int64_t{put_off_.tickets});
        put_off_.id = no_process;
    }
    // The winner of the next draw, among the ready alone.
    // One process alone is ready the most often at a light load: when it
    // joined last, it is the one in its block.
    place drawn() const
    {
        settle();
        if (size_ == 1 && newest_ != no_process)
            return {newest_ / block, 0};
        return owner(winning());
    }
    // The place whose range holds `ticket`: at each level the last child
    // that starts at or below it, counted without a branch, as which way a
    // draw goes cannot be foretold; then the ready process in the block
    // where the rest runs out.
    place owner(std::int64_t ticket) const
    {
        std::size_t at = 0; // the node, among its level's
        std::size_t first = 0;
        std::size_t count = 1;
        for (std::size_t level = 0; level <= levels_; ++level) {
            const node& n = tree_[first + at];
            std::size_t child = 0;
            for (std::size_t j = 1; j < fanout; ++j)
                child += static_cast<std::size_t>(n.start[j] <= ticket);
            ticket -= n.start[child];
            at = at * fanout + child;
            first += count;
            count *= fanout;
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
    // The blocks and the tree, mutable: the last one taken leaves them
    // when they are next read, or never when it comes back first.
    mutable std::vector<std::vector<entry>> blocks_; // by block: its ready processes in ID order
    // A node of the tree: where each of its children's tickets start, from
    // the node's own start; the first child's at 0.
    static constexpr std::size_t fanout = 8;
    struct alignas(64) node {
        std::int64_t start[fanout] = {};
    };
    std::size_t levels_ = 0; // below the root
    mutable std::vector<node> tree_; // level by level from the root, each in order
    struct put_off {
        std::uint32_t id = no_process;
        std::int32_t tickets = 0;
        place at{};
    };
    mutable put_off put_off_; // taken, yet in the blocks and the tree
    std::uint32_t newest_ = no_process; // the last to join, while not taken

    std::size_t size_ = 0;
    std::int64_t total_ = 0;
};

} // namespace engine
