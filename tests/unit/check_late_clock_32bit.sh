#!/bin/sh
# Checks that the POSIX platform of a 32-bit Linux, as the build in BUILD
# made it with the program's defines, asks the C library for its 64-bit
# time calls, and that its pause lasts where the monotonic clock is past
# 2^31 s: in a time namespace that sets it there (late_clock_check,
# target_programs.cmake). TRIPLE is its compiler's target triple, RUNNER
# the qemu that runs its programs where this kernel doesn't
# (cmake/targets.cmake). An empty BUILD: no cross compiler. The whole run
# with the clock wrapping is e2e/check_late_clock_run_32bit.sh's.
# Usage: check_late_clock_32bit.sh BUILD TRIPLE RUNNER
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 triple=$2 runner=$3
[ -n "$build" ] || skip "no $triple-g++"
need "$triple-nm" "binutils-$triple"
# shellcheck source=../support/time_namespace.sh
. "$support/time_namespace.sh"
time_namespace
late="$in_time_namespace --monotonic=2147483647"
checker=$build/late_clock_check
[ -f "$checker" ] || { echo "no $checker"; exit 1; }
# So built, the program's platform asks for the C library's 64-bit time calls.
"$triple-nm" -u "$build/CMakeFiles/mocktest.dir/src/platform_posix.cpp.o" |
	grep -qw __clock_gettime64 || fail "platform_posix.cpp reads the clock with a 32-bit time_t"
# Where this kernel doesn't run its programs, qemu may.
run=""
"$checker" 2>/dev/null || {
	command -v "$runner" >/dev/null || skip "can't run $triple programs: no $runner"
	run=$runner
}
code=0
# shellcheck disable=SC2086
timeout 30 $late $run "$checker" || code=$?
[ $code -ne 124 ] || fail "the pause never ended"
[ $code -eq 0 ] || fail "the pause didn't last $pause_ms ms (status $code)"
[ $status -ne 0 ] || echo "the pause lasts with the monotonic clock past 2^31 s in a 32-bit build"
exit $status
