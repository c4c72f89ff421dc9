// The story of a run, told as it happens: in plain words for a person, a
// line an event ("t=13  ready: P2 (burst 9), P3 (burst 3)  -> P3 runs: the
// shortest burst"), or as the events' tab-separated lines of
// report_format/simulation_format.h for a program.
#pragma once

#include "engine/events.h"
#include "io/output.h"

namespace schedsim {

class story : public engine::null_sink {
public:
    static constexpr bool tells = true;
    story(io::output& out, bool several_cpus) : out_(out), several_cpus_(several_cpus) {}
    void told(const engine::event& e);

private:
    io::output& out_;
    bool several_cpus_;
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
