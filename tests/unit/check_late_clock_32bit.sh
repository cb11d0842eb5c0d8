#!/bin/sh
# Builds the POSIX platform for 32-bit Linux without 64-bit time asked for,
# and checks that its pause lasts where the monotonic clock is past 2^31 s:
# in a time namespace that sets it there.
# Usage: check_late_clock_32bit.sh SOURCE_DIR
. "$(dirname "$0")/../support/check.sh"
src=$1
need i686-linux-gnu-g++ g++-i686-linux-gnu
need unshare util-linux
late="unshare --time --fork --monotonic=2147483647"
$late true 2>/dev/null ||
	skip "can't make a time namespace here: unshare --time needs root and a kernel with time namespaces"
checker=$tmp/late_clock_check_i686
flags="-std=c++17 -O2 -Wall -Wextra -Wpedantic"
# shellcheck disable=SC2086
i686-linux-gnu-g++ $flags -I "$src/src" -c -o "$tmp/platform_posix.o" "$src/src/platform_posix.cpp"
# shellcheck disable=SC2086
i686-linux-gnu-g++ $flags -I "$src/src" -static -o "$checker" \
	"$src/tests/unit/late_clock_check.cpp" "$tmp/platform_posix.o"
# The platform asks for the C library's 64-bit time calls itself.
i686-linux-gnu-nm -u "$tmp/platform_posix.o" | grep -qw __clock_gettime64 ||
	fail "platform_posix.cpp reads the clock with a 32-bit time_t"
# Where this kernel doesn't run 32-bit programs, qemu may.
run=""
"$checker" 2>/dev/null || {
	command -v qemu-i386 >/dev/null || skip "can't run 32-bit programs"
	run=qemu-i386
}
code=0
# shellcheck disable=SC2086
timeout 30 $late $run "$checker" || code=$?
[ $code -ne 124 ] || fail "the pause never ended"
[ $code -eq 0 ] || fail "the pause didn't last 200 ms (status $code)"
[ $status -ne 0 ] || echo "the pause lasts with the monotonic clock past 2^31 s in a 32-bit build"
exit $status
