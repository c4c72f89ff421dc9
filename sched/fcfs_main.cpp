/*
 * Runs the first-come policy `fcfs::schedule` through the shared dialogue on the standard streams.
 */
#include "sched/dialogue.h"
#include "sched/fcfs.h"

int main()
{
    return sched::run_program("fcfs", fcfs::schedule);
}
