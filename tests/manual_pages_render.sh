#!/bin/sh
# Renders each manual page given with groff and fails on any warning.
# Usage: manual_pages_render.sh GROFF PAGE...
groff=$1
shift
status=0
for page in "$@"; do
    warnings=$("$groff" -man -ww -z "$page" 2>&1)
    if [ -n "$warnings" ] || ! "$groff" -man -ww -z "$page" >/dev/null 2>&1; then
        printf '%s:\n%s\n' "$page" "$warnings"
        status=1
    fi
done
exit $status
