#!/bin/bash
# Holds a resize program to its manual page, under whatever name the two
# are installed: each example session of the page, run through the
# program, gives the output shown, and each message the program gives for
# the faults it can be brought to is one of the page's DIAGNOSTICS, its
# italic words standing for any text.
# Usage: resize_page.sh GROFF PROGRAM PAGE
groff=$1
program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
page=$3
name=$(basename "$program")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    printf '%s: %s\n' "$page" "$1"
    status=1
}

# The sessions between .EX and .EE: "$ cat NAME" and the file's lines, or
# "$ NAME < FILE" and the output.
awk -v dir="$scratch" '
    $0 == ".EX" { inside = 1; next }
    $0 == ".EE" { inside = 0; out = ""; next }
    !inside { next }
    /^\$ cat / { n++; out = dir "/" substr($0, 7); printf "" > out; next }
    /^\$ / { n++; out = dir "/session" n ".expected"; print substr($0, 3) > (dir "/session" n ".command"); printf "" > out; next }
    out != "" { print > out }
' "$page"
sessions=0
for command_file in "$scratch"/session*.command; do
    [ -e "$command_file" ] || continue
    sessions=$((sessions + 1))
    read -r command redirection file rest < "$command_file"
    if [ "$command" != "$name" ] || [ "$redirection" != "<" ] || [ -z "$file" ] || [ -n "$rest" ]; then
        fail "the example \"$(cat "$command_file")\" is not \"$name < FILE\""
        continue
    fi
    if ! (cd "$scratch" && "$program" < "$file") | cmp -s - "${command_file%.command}.expected"; then
        fail "\"$(cat "$command_file")\" does not give the output shown"
    fi
done
[ "$sessions" -gt 0 ] || fail "no example session"

# The DIAGNOSTICS as patterns, one a line: the page rendered on lines too
# long to break, bold and italic overstruck, each line at the indent of a
# tag made an extended regular expression, its italic runs as ".+".
"$groff" -man -Tascii -P-c -rLL=1000n "$page" 2>/dev/null | awk '
    function plain(line) { gsub(/.\b/, "", line); return line }
    /^[^ ]/ { section = plain($0); next }
    section != "DIAGNOSTICS" || !/^       [^ ]/ { next }
    {
        line = substr($0, 8); pattern = ""; italic = 0
        for (i = 1; i <= length(line); i++) {
            c = substr(line, i, 1)
            if (substr(line, i + 1, 1) == "\b") {
                underlined = c == "_" && substr(line, i + 2, 1) != "_"
                c = substr(line, i + 2, 1); i += 2
                if (underlined) {
                    if (!italic) pattern = pattern ".+"
                    italic = 1
                    continue
                }
            }
            italic = 0
            pattern = pattern (c ~ /[][\\^$.|()*+?{}]/ ? "\\" c : c)
        }
        print "^" pattern "$"
    }
' > "$scratch/patterns"
grep -q "^\^$name: " "$scratch/patterns" || fail "no message of $name in DIAGNOSTICS"

# Each fault, and the message it gives, one a line on standard error.
documented() {
    while IFS= read -r message; do
        printf '%s\n' "$message" | grep -qE -f "$scratch/patterns" ||
            fail "$1: \"$message\" is not among the DIAGNOSTICS"
    done < "$scratch/err"
    [ -s "$scratch/err" ] || fail "$1: no message"
}
for input in "-1" "3 -2" "3000000000" "3 9999999999"; do
    printf '%s\n' "$input" | "$program" > /dev/null 2> "$scratch/err"
    documented "the input \"$input\""
done
"$program" < / > /dev/null 2> "$scratch/err"
documented "a directory for input"
echo "3 5" | "$program" > /dev/full 2> "$scratch/err"
documented "a full output"
# Under a small address space the big blocks cannot be had; a program
# whose runtime (a sanitizer's) cannot start under the limit is spared.
if (ulimit -v 262144 && echo "1 1" | "$program" > /dev/null) 2> /dev/null; then
    for input in "2000000000" "3 2000000000"; do
        (ulimit -v 262144 && printf '%s\n' "$input" | "$program" > /dev/null 2> "$scratch/err")
        documented "the input \"$input\" under 256 MB"
    done
fi
exit $status
