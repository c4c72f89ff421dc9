#!/bin/sh
# Renders each manual page given at 80 and at 60 columns and fails when a
# quoted prompt, message or format of the page's source does not come out
# with its spaces as written, not widened by the justification of the
# text; a text too long for a line may break at a blank, and the next line
# carries it on.
# Usage: manual_pages_quotes.sh GROFF PAGE...
groff=$1
shift
status=0
for page in "$@"; do
    # The double-quoted arguments of the font macros that hold a blank,
    # without their escapes for unpaddable spaces; those with other escapes
    # are left out.
    quotes=$(sed -n 's/^\.\(B\|I\|BI\|IB\|RB\|BR\|RI\|IR\) //p' "$page" | sed 's/\\ / /g' |
        grep -oE '"[^"]*"|[^" ]+' | grep '^".* .*"$' | sed 's/^"//; s/"$//' | grep -v '\\' | sort -u)
    for columns in 80 60; do
        # The lines joined, each break with its indent as one blank.
        text=$("$groff" -man -Tascii -P-cbou -rLL="${columns}n" "$page" 2>/dev/null | sed 's/^ *//' | tr '\n' ' ')
        printf '%s\n' "$quotes" | while IFS= read -r quote; do
            [ -n "$quote" ] || continue
            if ! printf '%s\n' "$text" | grep -qF -- "$quote"; then
                printf '%s at %s columns: "%s" does not come out as written\n' "$page" "$columns" "$quote"
                exit 1
            fi
        done || status=1
    done
done
exit $status
