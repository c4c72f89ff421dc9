#!/bin/sh
# Renders each manual page given and fails on any warning: with groff's
# default device, and as man(1) renders it at a terminal of 80 columns
# (UTF-8 text on lines of 78, two columns left for the margin), where a
# line that cannot be broken to fit is a warning too.
# Usage: manual_pages_render.sh GROFF PAGE...
groff=$1
shift
status=0
for page in "$@"; do
    for device in "" "-Tutf8 -rLL=78n -rLT=78n"; do
        # shellcheck disable=SC2086 # the device's options are words apart
        if ! warnings=$("$groff" -man -ww -z $device "$page" 2>&1) || [ -n "$warnings" ]; then
            printf '%s%s:\n%s\n' "$page" "${device:+ ($device)}" "$warnings"
            status=1
        fi
    done
done
exit $status
