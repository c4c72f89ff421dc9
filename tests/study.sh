#!/bin/sh
# A study of the policies, as the README shows it: every policy, round
# robin at five quanta, three loads and three seeds, run on every core by
# xargs -P, a line of figures a run in study.tsv, and the waits and
# responses plotted by gnuplot in study.png. The programs are those on PATH.
set -eu

# A run a line: the policy, the quantum ("-" but for rr), the load, the seed.
for load in 0.5 0.8 0.95; do
    for seed in 1 2 3; do
        for policy in fcfs sjf srtf; do echo "$policy - $load $seed"; done
        for quantum in 1 2 4 8 16; do echo "rr $quantum $load $seed"; done
    done
done > runs.txt

# Each run's figures after its parameters, the header once, in order.
run='q=; [ "$2" = - ] || q="-q $2"
batchgen --seed="$4" --processes=200 --load="$3" | schedsim -a "$1" $q |
gantt --figures | sed "1s/^report/policy\tquantum\tload\tseed/; 2s/^stdin/$1\t$2\t$3\t$4/"'
xargs -P "$(nproc)" -n 4 sh -c "$run" run < runs.txt > figures.tsv
{ grep -m 1 '^policy' figures.tsv; grep -v '^policy' figures.tsv | sort -k1,1 -k2,2n -k3,3n -k4,4n; } > study.tsv

# The mean over the seeds (gnuplot's "smooth unique") against the load,
# and round robin's against its quantum at the highest load.
gnuplot <<'PLOT'
set terminal pngcairo size 1000,420
set output 'study.png'
set datafile separator "\t"
set datafile columnheaders
set key top left
set multiplot layout 1,2
set title "Average waiting time against the load"
set xlabel "load"
set ylabel "average waiting (time units)"
pick(p, q) = strcol("policy") eq p && strcol("quantum") eq q ? column("average_waiting") : 1/0
plot for [p in "fcfs sjf srtf"] 'study.tsv' using "load":(pick(p, "-")) smooth unique with linespoints title p, \
     'study.tsv' using "load":(pick("rr", "4")) smooth unique with linespoints title "rr -q 4"
set title "Round robin at load 0.95 against its quantum"
set xlabel "quantum"
set ylabel "time units"
set logscale x 2
rr = "< awk -F'\t' 'NR == 1 || $1 == \"rr\" && $3 == 0.95' study.tsv"
plot rr using "quantum":"average_waiting" smooth unique with linespoints title "average waiting", \
     rr using "quantum":"average_response" smooth unique with linespoints title "average response"
unset multiplot
PLOT
