// A whole fcfs and sjf dialogue on any bytes: a valid batch gives exactly the
// table of the literal loops, with a note when input follows it, anything
// else status 1, one message naming the fault, and no results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sched/dialogue.h"
#include "sched/fcfs.h"
#include "sched/sjf.h"
#include "tests/oracle/dialogue_model.h"

namespace {

void check(const char* name, sched::scheduler schedule, std::string_view input, bool shortest_first)
{
    std::string out;
    std::string err;
    const int status = sched::run_program(name, schedule, input, out, err);
    const oracle::outcome want = model::scheduler(input, shortest_first, name);
    if (status != want.status || out != want.out || err != want.err)
        std::abort();
    if (status != 0 && out.find("avg:") != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check("fcfs", fcfs::schedule, input, false);
    check("sjf", sjf::schedule, input, true);
    return 0;
}
