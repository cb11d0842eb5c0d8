#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Runs the whole program of a 32-bit Linux, as the build in BUILD made it
# (mocktest_old_kernel, and mocktest_old_kernel_fallback, built without
# clock_nanosleep: target_programs.cmake), where the kernel lacks the calls
# with 64-bit times and the monotonic clock crosses 2^31 s mid-run: the C
# library's 32-bit clock then wraps to -2^31, and each run must still end
# in its time, its text whole. Those programs read the clock as the C
# library does where the vDSO has none of 64 bits (old_kernel_clock.cpp),
# so that TIME64_REFUSED's seccomp filter reaches the reading. A seccomp
# filter can't reach a program under qemu: where this kernel doesn't run
# TRIPLE's programs, there is nothing to try (the pause past 2^31 s is
# unit/check_late_clock_32bit.sh's). An empty BUILD: no cross
# compiler.
# Usage: check_late_clock_run_32bit.sh BUILD TRIPLE TIME64_REFUSED
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 triple=$2 time64_refused=$3
[ -n "$build" ] || skip "no $triple-g++"
# shellcheck source=../support/time_namespace.sh
. "$support/time_namespace.sh"
time_namespace
for variant in "" _fallback; do
	[ -f "$build/mocktest_old_kernel$variant" ] || { echo "no $build/mocktest_old_kernel$variant"; exit 1; }
done
"$build/late_clock_check" 2>/dev/null ||
	skip "this kernel doesn't run $triple programs, and a seccomp filter can't reach one under qemu"
whole_run >"$tmp/expected"
whole=$((dot_count * pause_ms))
# The clock at 2^31 s less 4 at the start: it wraps four seconds in.
offset=$((2147483648 - 4 - $("$time64_refused")))
for variant in native fallback; do
	program=$build/mocktest_old_kernel
	[ $variant = native ] || program=${program}_fallback
	(
		start=$(date +%s%N)
		code=0
		# shellcheck disable=SC2086
		timeout 45 $in_time_namespace --monotonic=$offset "$time64_refused" \
			"$program" >"$tmp/out_$variant" || code=$?
		echo "$code $((($(date +%s%N) - start) / 1000000))" >"$tmp/end_$variant"
	) &
done
wait
for variant in native fallback; do
	read -r code ms <"$tmp/end_$variant"
	echo "$variant: status $code after $ms ms"
	[ "$code" -ne 77 ] || skip "no seccomp filter here"
	[ "$code" -ne 124 ] || fail "$variant: the run never ended"
	[ "$code" -eq "$run_exit_status" ] || fail "$variant: exit status $code, not $run_exit_status"
	same "$tmp/expected" "$tmp/out_$variant" "$variant: the text is not the run's" "$texts" || status=1
	# At least its pauses; one that the wrap blurs may be longer, but not by
	# more than a pause, and a busy machine adds far less than 10 s.
	[ "$ms" -ge "$whole" ] || fail "$variant: a run of $ms ms, shorter than $whole ms"
	[ "$ms" -lt $((whole + 10000)) ] || fail "$variant: a run of $ms ms, far longer than $whole ms"
done
[ $status -ne 0 ] || echo "the runs end in their time with the 32-bit clock wrapping mid-run"
exit $status
