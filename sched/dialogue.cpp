/*
 * Takes a batch through reading, scheduling and reporting, and runs that dialogue on the standard
 * streams or in memory.
 */
#include "sched/dialogue.h"

#include "io/runner.h"
#include "sched/batch_reader.h"
#include "sched/report_writer.h"
#include "sched/sums.h"

namespace sched {

void run_batch(io::input& in, io::output& out, scheduler policy)
{
    // Read without priorities: a `scheduler` gets arrival and burst times alone.
    const batch b = read_batch(in, out, false);
    const completions c = policy(b);
    write_report(out, b, c.et, sums_in_completion_order(b, c));
}

int run_program(const char* name, scheduler policy)
{
    return io::run_on_standard_streams(name, [policy](io::input& in, io::output& out) { run_batch(in, out, policy); });
}

int run_program(const char* name, const dialogue& d, std::string_view in, std::string& out, std::string& err)
{
    return io::run_in_memory(name, d, in, out, err);
}

int run_program(const char* name, scheduler policy, std::string_view in, std::string& out, std::string& err)
{
    // A capturing lambda cannot convert to a `scheduler` pointer, so this calls the `dialogue`
    // overload and not itself.
    return run_program(
        name, [policy](io::input& input, io::output& output) { run_batch(input, output, policy); }, in, out, err);
}

} // namespace sched
