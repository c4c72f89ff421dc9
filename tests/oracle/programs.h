// The programs under test, srtf, roundrobin and priority, as dialogues run
// in memory under each rule, for the tests and the fuzzers.
#pragma once

#include <string>
#include <string_view>

#include "sched/dialogue.h"
#include "tests/oracle/oracle.h"

namespace programs {

// The dialogue of the program that `r` names, its options applied.
sched::dialogue dialogue(const oracle::rule& r);

// The program's name, as its messages begin.
const char* name(const oracle::rule& r);

// A run in memory on `input`.
oracle::outcome run(const oracle::rule& r, std::string_view input);

} // namespace programs
