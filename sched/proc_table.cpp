#include "sched/proc_table.h"

int proc_cmp_id(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->id - static_cast<const proc*>(b)->id;
}
