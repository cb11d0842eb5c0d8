#!/bin/sh
# Runs under Wine a checker of tests/unit/, CHECK.cpp, as the build in
# BUILD made it with the writer and the Windows platform for TRIPLE
# (target_programs.cmake); WINE is the Wine loader that runs its programs.
# nowait_pipe_check makes standard output a full pipe in no-wait mode, read
# only later, where nothing printed may be lost; pause_check times each
# pause by the performance counter; stack_guard_check smashes a stack and
# must be ended at once. WINEPREFIX names the prefix. An empty
# BUILD: no cross compiler.
# Usage: check_on_windows.sh BUILD TRIPLE WINE CHECK
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 triple=$2 wine=$3 check=$4
[ -n "$build" ] || skip "no $triple-g++"
[ -n "$wine" ] || skip "no Wine loader for $triple (wine64, wine32)"
checker=$build/$check.exe
[ -f "$checker" ] || { echo "no $checker"; exit 1; }
code=0
timeout 60 "$wine" "$checker" || code=$?
[ $code -ne 124 ] || fail "the checker never ended"
[ $code -eq 0 ] || fail "the checker failed (status $code)"
[ $status -ne 0 ] || echo "$check passed for $triple"
exit $status
