#include "sched/orders.h"

#include "sort/radix_sort.h"

namespace sched {

namespace {

// Where each process lands in an order, by id, as the sort's last pass
// puts it there.
struct places_by_id {
    large_vector<std::uint32_t>& places;

    void make_room(std::size_t size) { places.resize(size); }
    void put(const timed_id& t, std::uint32_t at) { places[t.process] = at; }
};

// The processes sorted by `time_of(id, arrival)`. The sort's first pass
// reads the batch itself: the pairs (time, id) are not stored before it.
template <class Time>
large_vector<timed_id> sorted_by(const batch& b, Time time_of, large_vector<std::uint32_t>* places)
{
    sort::digit_counts counts;
    b.for_each([&](std::size_t id, const arrival& a) { counts.add(static_cast<std::uint32_t>(time_of(id, a))); });
    const auto each = [&](auto&& visit) {
        b.for_each([&](std::size_t id, const arrival& a) {
            visit(timed_id{time_of(id, a), static_cast<std::uint32_t>(id)});
        });
    };
    const auto time = [](const timed_id& t) { return t.time; };
    if (places == nullptr)
        return sort::radix_sorted<large_vector<timed_id>>(each, b.size(), time, counts);
    return sort::radix_sorted<large_vector<timed_id>>(each, b.size(), time, counts, places_by_id{*places});
}

} // namespace

large_vector<timed_id> by_arrival(const batch& b)
{
    return sorted_by(
        b, [](std::size_t, const arrival& a) { return a.at; }, nullptr);
}

large_vector<timed_id> by_burst(const batch& b, large_vector<std::uint32_t>* places)
{
    return sorted_by(
        b, [](std::size_t, const arrival& a) { return a.bt; }, places);
}

large_vector<timed_id> by_priority(const batch& b, large_vector<std::uint32_t>* places)
{
    return sorted_by(
        b, [&b](std::size_t id, const arrival&) { return b.priority(id); }, places);
}

} // namespace sched
