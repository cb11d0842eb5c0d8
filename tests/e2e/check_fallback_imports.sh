#!/bin/sh
# check_fallback_imports.sh PROGRAM: the program built to wait without
# clock_nanosleep calls no clock_nanosleep, and waits with poll instead.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
need nm binutils
nm -D --undefined-only "$1" >"$tmp/imports" || { echo "can't read $1"; exit 1; }
! grep -qw clock_nanosleep "$tmp/imports" || fail "$1 imports clock_nanosleep"
grep -qw poll "$tmp/imports" || fail "$1 does not import poll"
exit $status
