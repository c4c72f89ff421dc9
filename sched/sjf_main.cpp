/*
 * Runs shortest-job-first as a program, by handing its schedule function to the shared runner.
 */
#include "sched/dialogue.h"
#include "sched/sjf.h"

int main()
{
    return sched::run_program("sjf", sjf::schedule);
}
