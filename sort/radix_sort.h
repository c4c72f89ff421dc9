// The LSD radix sort of items by a key from 0 to 2^31 - 1, a time or a
// priority: the schedulers' orders of a batch, batchgen's arrival times and
// the report reader's runs.
//
// A key has three digits of 13 bits, so that keys below 2^26 take two
// passes. Each pass is a counting sort on one digit, the lowest first;
// each is stable, and so is the whole sort. The counts of every digit are
// taken in one pass over the keys before the sort, and a pass over a digit
// that every key shares is skipped: keys below 2^13 cost one pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sort {

inline constexpr int digit_bits = 13;
inline constexpr int passes = 3;
inline constexpr std::size_t values = std::size_t{1} << digit_bits;

// How many keys have each value of one digit.
using counts = std::array<std::uint32_t, values>;

inline std::size_t digit(std::uint32_t key, int pass)
{
    return (key >> (pass * digit_bits)) & (values - 1);
}

// The counts of a digit made into the place where the first item of each
// value goes (an exclusive prefix sum).
inline void to_starts(counts& count)
{
    std::uint32_t offset = 0;
    for (std::uint32_t& c : count)
        offset += std::exchange(c, offset);
}

// The counts of every digit of the keys, added a key at a time.
class digit_counts {
public:
    void add(std::uint32_t key)
    {
        for (int pass = 0; pass < passes; ++pass)
            ++of_pass_[static_cast<std::size_t>(pass)][digit(key, pass)];
    }

    // Whether every one of the `size` keys has the same digit in `pass`.
    bool shared(int pass, std::size_t size) const
    {
        for (const std::uint32_t c : of_pass_[static_cast<std::size_t>(pass)])
            if (c == size)
                return true;
        return false;
    }

    counts& operator[](int pass) { return of_pass_[static_cast<std::size_t>(pass)]; }

private:
    std::vector<counts> of_pass_ = std::vector<counts>(passes); // 96 KiB: not on the stack
};

namespace detail {

// One pass: each item that `for_each_item` gives goes to `to`, at the next
// place of its digit; `put_place(item, at)` is told where.
template <class Item, class ForEach, class Key, class PutPlace>
void scatter(ForEach&& for_each_item, Key& key, int pass, counts& starts, Item* to, PutPlace&& put_place)
{
    for_each_item([&](const Item& item) {
        const std::uint32_t at = starts[digit(static_cast<std::uint32_t>(key(item)), pass)]++;
        to[at] = item;
        put_place(item, at);
    });
}

} // namespace detail

// Sorts `items` by `key(item)`; `counts` holds the counts of their keys and
// is used up. The passes go back and forth between `items` and a second
// vector of the same size.
template <class Item, class Alloc, class Key>
void radix_sort(std::vector<Item, Alloc>& items, Key key, digit_counts& counts)
{
    const std::size_t size = items.size();
    const auto each = [&items](auto&& visit) {
        for (const Item& item : items)
            visit(item);
    };
    std::vector<Item, Alloc> spare;
    for (int pass = 0; pass < passes; ++pass) {
        if (counts.shared(pass, size))
            continue;
        to_starts(counts[pass]);
        spare.resize(size);
        detail::scatter<Item>(each, key, pass, counts[pass], spare.data(), [](const Item&, std::uint32_t) {});
        items.swap(spare);
    }
}

// What a sort does with the place where each item lands: nothing.
struct no_places {
    void make_room(std::size_t) {}
    template <class Item>
    void put(const Item&, std::uint32_t)
    {
    }
};

// The same sort, of `size` items that are not stored before it: the first
// pass takes them from `for_each_item(visit)`, which calls `visit(item)` for
// each in their order, and the items come back sorted in a `Vector`. When
// every key is the same, no pass is needed: they come back in their order.
//
// `places` is told on the last pass where each item lands, by
// `places.put(item, at)`, after `places.make_room(size)`. That comes after
// the sort has made its own vectors, so that they, the larger, take the
// block of memory freed last (memory/large_block.h).
template <class Vector, class ForEach, class Key, class Places = no_places>
Vector radix_sorted(ForEach&& for_each_item, std::size_t size, Key key, digit_counts& counts, Places&& places = {})
{
    using Item = typename Vector::value_type;
    std::array<bool, passes> needed{};
    int last = -1;
    for (int pass = 0; pass < passes; ++pass) {
        needed[static_cast<std::size_t>(pass)] = !counts.shared(pass, size);
        last = needed[static_cast<std::size_t>(pass)] ? pass : last;
    }
    Vector items;
    Vector spare;
    bool first = true;
    for (int pass = 0; pass <= last; ++pass) {
        if (!needed[static_cast<std::size_t>(pass)])
            continue;
        to_starts(counts[pass]);
        spare.resize(size);
        if (pass == last)
            places.make_room(size);
        const auto put_place = [&places, pass, last](const Item& item, std::uint32_t at) {
            if (pass == last)
                places.put(item, at);
        };
        if (first) {
            detail::scatter<Item>(for_each_item, key, pass, counts[pass], spare.data(), put_place);
        } else {
            const auto each = [&items](auto&& visit) {
                for (const Item& item : items)
                    visit(item);
            };
            detail::scatter<Item>(each, key, pass, counts[pass], spare.data(), put_place);
        }
        first = false;
        items.swap(spare);
    }
    if (last < 0) {
        items.resize(size);
        places.make_room(size);
        std::uint32_t at = 0;
        for_each_item([&](const Item& item) {
            items[at] = item;
            places.put(item, at++);
        });
    }
    return items;
}

} // namespace sort
