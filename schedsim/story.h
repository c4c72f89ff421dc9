// The story of a run, told as it happens: in plain words for a person, a
// line an event ("t=13  ready: P2 (burst 9), P3 (burst 3)  -> P3 runs: the
// shortest burst"), or as the events' tab-separated lines of
// report_format/simulation_format.h for a program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/events.h"
#include "io/output.h"

namespace schedsim {

class story : public engine::null_sink {
public:
    static constexpr bool tells = true;
    story(io::output& out, bool several_cpus);
    void told(const engine::event& e);

    // What the last dispatch wrote that the next one copies: the text of
    // each process of its list, "P7 (burst 3)" (story.cpp).
    struct listed_text {
        std::uint64_t key = ~std::uint64_t{0}; // its id and burst left
        std::size_t size = 0;
        std::array<char, 32> text{};
    };
    struct recent {
        std::array<std::array<listed_text, engine::listed_ready>, 2> listed{};
        std::size_t last = 0; // which of `listed` the last dispatch wrote
        std::size_t last_count = 0;
    };

private:
    io::output& out_;
    bool several_cpus_;
    recent recent_{};
};

class event_lines : public engine::null_sink {
public:
    static constexpr bool tells = true;
    explicit event_lines(io::output& out);
    void told(const engine::event& e);

private:
    io::output& out_;
};

} // namespace schedsim
