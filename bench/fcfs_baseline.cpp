// The anchor for the benchmark: first-come-first-served written the
// straightforward way, with scanf, printf and qsort and the plain loop.
// Built only for the benchmark.
#include <cstdio>
#include <cstdlib>

// Reading fills id, at and bt; the loop over the rows sorted by at derives et, tat and wt.
struct proc {
    int id, at, bt, et, tat, wt;
};

static int proc_cmp(const void* a, const void* b)
{
    return static_cast<const proc*>(a)->at - static_cast<const proc*>(b)->at;
}

static int proc_cmp_id(const void* a, const void* b)
{
    // Ids run from 0 to n - 1, so this difference cannot overflow.
    return static_cast<const proc*>(a)->id - static_cast<const proc*>(b)->id;
}

int main()
{
    int n = 0;
    printf("Number of processes: ");
    if (scanf("%d", &n) != 1 || n < 0)
        return 1;
    proc* p = static_cast<proc*>(malloc(sizeof(proc) * static_cast<size_t>(n)));
    printf("Arrival time and Burst time:\n");
    for (int i = 0; i < n; i++) {
        if (scanf("%d %d", &p[i].at, &p[i].bt) != 2)
            return 1;
        p[i].id = i;
    }
    // The loop below carries a single clock forward, so it needs the rows in order of arrival.
    qsort(p, static_cast<size_t>(n), sizeof(proc), proc_cmp);
    printf("ID\tAT\tBT\tET\tTAT\tWT\n");
    int clock = 0;
    double tat_sum = 0.0, wt_sum = 0.0;
    for (int i = 0; i < n; i++) {
        // A process starts at the later of clock and at: with at 8 and bt 3, clock 5 gives et 11
        // and wt 0, clock 10 gives et 13 and wt 2.
        p[i].et = (clock > p[i].at ? clock : p[i].at) + p[i].bt;
        clock = p[i].et;
        p[i].tat = p[i].et - p[i].at;
        p[i].wt = p[i].tat - p[i].bt;
        tat_sum += p[i].tat;
        wt_sum += p[i].wt;
    }
    // Puts the rows back in input order, which id recorded before the first sort.
    qsort(p, static_cast<size_t>(n), sizeof(proc), proc_cmp_id);
    for (int i = 0; i < n; i++)
        printf("%d\t%d\t%d\t%d\t%d\t%d\n", p[i].id, p[i].at, p[i].bt, p[i].et, p[i].tat, p[i].wt);
    printf("avg:\t\t\t\t%lg\t%lg\n", tat_sum / n, wt_sum / n);
    free(p);
    return 0;
}
