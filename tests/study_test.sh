#!/bin/sh
# The README's study run as it is shown, in a scratch directory, with the
# programs as built first on PATH: study.tsv has the header and a line of
# figures for each of the 72 runs, and gnuplot wrote a PNG (skipped, status
# 77, where there is no gnuplot).
# Usage: study_test.sh STUDY_SCRIPT PROGRAM_DIRECTORY...
set -u
study=$1
shift
for dir in "$@"; do PATH=$dir:$PATH; done
export PATH
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

fail() {
    echo "study_test: $*" >&2
    exit 1
}

# The README shows the script as it stands.
readme=$(dirname "$study")/../README.md
sed -n '/^## Studies$/,/^## /p' "$readme" | sed -n '/^```sh$/,/^```$/p' | sed '1d;$d' > shown.sh
cmp -s shown.sh "$study" || fail "the README's study is not $study"

sh "$study" 2> errors.txt
status=$?
plotter=yes
command -v gnuplot > /dev/null || plotter=no
if [ "$plotter" = yes ] && [ "$status" != 0 ]; then
    cat errors.txt >&2
    fail "the study exited with status $status"
fi
[ "$plotter" = yes ] && [ -s errors.txt ] && { cat errors.txt >&2; fail "the study wrote on standard error"; }

header='policy	quantum	load	seed	processes	makespan	busy	idle	utilisation	throughput	average_turnaround	average_waiting	longest_wait	longest_waiter	average_response	longest_response	longest_responder	switches'
[ "$(head -n 1 study.tsv)" = "$header" ] || fail "study.tsv's header is $(head -n 1 study.tsv)"
[ "$(wc -l < study.tsv)" = 73 ] || fail "study.tsv has $(wc -l < study.tsv) lines, not the header and 72 runs"
# Every run once, in order, with 18 fields, 200 processes, and the CPU
# busy for the same time whatever the policy on a seed and load.
tail -n +2 study.tsv | cut -f 1-4 > got.txt
for load in 0.5 0.8 0.95; do
    for seed in 1 2 3; do
        for policy in fcfs sjf srtf; do printf '%s\t-\t%s\t%s\n' "$policy" "$load" "$seed"; done
        for quantum in 1 2 4 8 16; do printf 'rr\t%s\t%s\t%s\n' "$quantum" "$load" "$seed"; done
    done
done | sort -k1,1 -k2,2n -k3,3n -k4,4n > want.txt
cmp -s got.txt want.txt || { diff want.txt got.txt >&2; fail "study.tsv does not hold each run once, in order"; }
awk -F '\t' 'NR > 1 && (NF != 18 || $5 != 200) { exit 1 }' study.tsv || fail "a line of study.tsv is not 18 fields of 200 processes"
awk -F '\t' 'NR > 1 { key = $3 " " $4; if (key in busy && busy[key] != $7) exit 1; busy[key] = $7 }' study.tsv ||
    fail "the busy time of a batch differs between policies"
# No burst is above 10, so round robin at a quantum of 16 is first come,
# first served: on a seed and load the two agree on every figure.
awk -F '\t' 'NR > 1 && ($1 == "fcfs" || $2 == 16) {
    figures = $5; for (i = 6; i <= NF; ++i) figures = figures " " $i
    key = $3 " " $4
    if (key in seen && seen[key] != figures) exit 1
    seen[key] = figures; ++runs
} END { if (runs != 18) exit 1 }' study.tsv || fail "round robin at a quantum of 16 is not first come, first served"

if [ "$plotter" = no ]; then
    echo "study_test: skipped the plot: gnuplot is not installed (Debian's gnuplot-nox)"
    exit 77
fi
# A PNG of 1000 by 420 pixels: its signature, then the IHDR chunk.
[ "$(od -A n -t x1 -N 24 study.png | tr -d ' \n')" = 89504e470d0a1a0a0000000d49484452000003e8000001a4 ] ||
    fail "study.png is not a PNG of 1000 by 420 pixels"
