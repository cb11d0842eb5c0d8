#!/bin/sh
# Builds the POSIX platform for 32-bit Linux with the build's defines, and
# checks that its pause lasts where the monotonic clock is past 2^31 s: in
# a time namespace that sets it there. Then runs the whole program, so
# built, where the kernel lacks the calls with 64-bit times and the clock
# crosses 2^31 s mid-run: the C library's 32-bit clock then wraps to
# -2^31, and the run must still end in its time, its text whole (where
# this kernel runs the program: not under qemu, which a seccomp filter
# can't reach).
# TRIPLE is its compiler's target triple, RUNNER the qemu that runs its
# programs where this kernel doesn't (cmake/targets.cmake).
# Usage: CPPFLAGS=DEFINES check_late_clock_32bit.sh SOURCE_DIR TRIPLE RUNNER TIME64_REFUSED PRINT_RUN
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
triple=$2
runner=$3
time64_refused=$4
print_run=$5
need "$triple-g++" "g++-$triple"
need unshare util-linux
late="unshare --time --fork --monotonic=2147483647"
$late true 2>/dev/null ||
	skip "can't make a time namespace here: unshare --time needs root and a kernel with time namespaces"
checker=$tmp/late_clock_check_$triple
flags="$CPPFLAGS -std=c++17 -O2 -Wall -Wextra -Wpedantic"
# shellcheck disable=SC2086
"$triple-g++" $flags -I "$src/src" -c -o "$tmp/platform_posix.o" "$src/src/platform_posix.cpp"
# shellcheck disable=SC2086
"$triple-g++" $flags -I "$src/src" -I "$src/tests/support" -static -o "$checker" \
	"$src/tests/unit/late_clock_check.cpp" "$tmp/platform_posix.o"
# So built, the platform asks for the C library's 64-bit time calls.
"$triple-nm" -u "$tmp/platform_posix.o" | grep -qw __clock_gettime64 ||
	fail "platform_posix.cpp reads the clock with a 32-bit time_t"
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

# The whole run, as built and as built without clock_nanosleep, reading the
# clock as the C library does where the vDSO has none of 64 bits, so that
# the refusal reaches it. A seccomp filter can't reach a program under qemu:
# there, the pause is all that is checked.
if [ -n "$run" ]; then
	echo "not tried under $run: the whole run with the 64-bit time calls refused"
	exit $status
fi
"$print_run" >"$tmp/expected" || true
# shellcheck disable=SC2086
"$triple-g++" $flags -c -o "$tmp/old_kernel_clock.o" "$src/tests/unit/old_kernel_clock.cpp"
for variant in native fallback; do
	define=""
	[ $variant = native ] || define=-DNO_CLOCK_NANOSLEEP
	# shellcheck disable=SC2086
	"$triple-g++" $flags $define -I "$src/src" -static -o "$tmp/mocktest_$variant" \
		"$src/src/main.cpp" "$src/src/console_writer.cpp" "$src/src/platform_posix.cpp" \
		"$tmp/old_kernel_clock.o"
done
whole=$((dot_count * pause_ms))
# The clock at 2^31 s less 4 at the start: it wraps four seconds in.
offset=$((2147483648 - 4 - $("$time64_refused")))
for variant in native fallback; do
	(
		start=$(date +%s%N)
		code=0
		timeout 45 unshare --time --fork --monotonic=$offset "$time64_refused" \
			"$tmp/mocktest_$variant" >"$tmp/out_$variant" || code=$?
		echo "$code $((($(date +%s%N) - start) / 1000000))" >"$tmp/end_$variant"
	) &
done
wait
for variant in native fallback; do
	read -r code ms <"$tmp/end_$variant"
	echo "$variant: status $code after $ms ms"
	[ "$code" -ne 77 ] || skip "no seccomp filter here"
	[ "$code" -ne 124 ] || fail "$variant: the run never ended"
	[ "$code" -eq 52 ] || fail "$variant: exit status $code, not 52"
	cmp -s "$tmp/expected" "$tmp/out_$variant" || fail "$variant: the text is not the run's"
	# At least its pauses; one that the wrap blurs may be longer, but not by
	# more than a pause, and a busy machine adds far less than 10 s.
	[ "$ms" -ge "$whole" ] || fail "$variant: a run of $ms ms, shorter than $whole ms"
	[ "$ms" -lt $((whole + 10000)) ] || fail "$variant: a run of $ms ms, far longer than $whole ms"
done
[ $status -ne 0 ] || echo "the runs end in their time with the 32-bit clock wrapping mid-run"
exit $status
