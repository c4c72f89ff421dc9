// The radix sort of sort/: items in order of their keys, equal keys in
// input order, at keys of one, two and three digits, with the passes over
// a digit that every key shares skipped; and the places that the sort from
// a source reports on its last pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "sort/radix_sort.h"

namespace {

struct item {
    std::int32_t key;
    std::uint32_t index; // in input order
    bool operator==(const item&) const = default;
};

struct keys_case {
    const char* name;
    std::vector<std::int32_t> keys;
};

void PrintTo(const keys_case& c, std::ostream* os)
{
    *os << c.name;
}

// Random keys `low + k * step`, k below `spread`: few values, so many keys
// are equal and the input order among them shows.
std::vector<std::int32_t> drawn(std::uint32_t seed, std::int32_t low, std::int32_t step, std::int32_t spread)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> k(0, spread - 1);
    std::vector<std::int32_t> keys(5000);
    for (std::int32_t& key : keys)
        key = low + k(random) * step;
    return keys;
}

std::vector<item> items_of(const std::vector<std::int32_t>& keys)
{
    std::vector<item> items;
    for (std::uint32_t i = 0; i < keys.size(); ++i)
        items.push_back({keys[i], i});
    return items;
}

std::vector<item> stably_sorted(std::vector<item> items)
{
    std::stable_sort(items.begin(), items.end(), [](const item& a, const item& b) { return a.key < b.key; });
    return items;
}

sort::digit_counts counts_of(const std::vector<std::int32_t>& keys)
{
    sort::digit_counts counts;
    for (const std::int32_t key : keys)
        counts.add(static_cast<std::uint32_t>(key));
    return counts;
}

class radix_sort : public testing::TestWithParam<keys_case> {};

TEST_P(radix_sort, in_place_orders_by_key_and_keeps_input_order_among_equals)
{
    const std::vector<std::int32_t>& keys = GetParam().keys;
    std::vector<item> items = items_of(keys);
    sort::digit_counts counts = counts_of(keys);
    sort::radix_sort(
        items, [](const item& i) { return i.key; }, counts);
    EXPECT_EQ(items, stably_sorted(items_of(keys)));
}

// Where each item lands, by its index in input order.
struct places_by_index {
    std::vector<std::uint32_t>& places;
    void make_room(std::size_t size) { places.assign(size, UINT32_MAX); }
    void put(const item& i, std::uint32_t at) { places[i.index] = at; }
};

TEST_P(radix_sort, from_a_source_gives_the_same_order_and_each_item_its_place)
{
    const std::vector<std::int32_t>& keys = GetParam().keys;
    const std::vector<item> source = items_of(keys);
    sort::digit_counts counts = counts_of(keys);
    std::vector<std::uint32_t> places;
    const auto each = [&source](auto&& visit) {
        for (const item& i : source)
            visit(i);
    };
    const std::vector<item> sorted = sort::radix_sorted<std::vector<item>>(
        each, source.size(), [](const item& i) { return i.key; }, counts, places_by_index{places});
    ASSERT_EQ(sorted, stably_sorted(source));
    ASSERT_EQ(places.size(), source.size());
    for (std::size_t at = 0; at < sorted.size(); ++at)
        ASSERT_EQ(places[sorted[at].index], at) << "item " << sorted[at].index;
}

constexpr std::int32_t digit = 1 << sort::digit_bits;

INSTANTIATE_TEST_SUITE_P(
    keys, radix_sort,
    testing::Values(keys_case{"none", {}}, keys_case{"one", {7}}, keys_case{"all_equal", {5, 5, 5, 5}},
                    keys_case{"one_digit", drawn(1, 0, 1, 90)}, keys_case{"two_digits", drawn(2, 0, 977, 90)},
                    // Only the middle digit differs: the first and the last
                    // passes are skipped, and the one made is the last.
                    keys_case{"middle_digit_only", drawn(3, 3 + digit * digit, digit, 90)},
                    // Up to the largest key, 2^31 - 1, with the top digit
                    // differing most.
                    keys_case{"three_digits", drawn(4, 2147483647 - 89 * 24'000'000, 24'000'000, 90)},
                    keys_case{"three_digits_with_the_largest", {2147483647, 0, digit* digit, 2147483647, 1, 0}}),
    [](const testing::TestParamInfo<keys_case>& info) { return std::string(info.param.name); });

} // namespace
