#include "sched/sjf.h"

int main()
{
    return sched::run_program("sjf", sjf::schedule);
}
