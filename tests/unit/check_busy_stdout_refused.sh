#!/bin/sh
# A standard output whose first writes strace refuses as busy (EAGAIN),
# while poll calls it ready, or while poll itself is refused: the writer
# tries again until a write takes the bytes, and nothing is lost.
# Usage: check_busy_stdout_refused.sh PRINT_RUN
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
print_run=$1
need strace strace
strace -o /dev/null true 2>/dev/null || skip "strace can't trace here"
# What it writes where nothing is refused: the run's text.
"$print_run" >"$tmp/expected" || true
whole_run >"$tmp/run"
same "$tmp/run" "$tmp/expected" "$print_run does not print the run's text" "$texts" || status=1
for refused in "" poll,ppoll; do
	what="poll working"
	[ -z "$refused" ] || what="poll refused"
	calls=write${refused:+,$refused}
	code=0
	# A sanitized build's leak check can't work under ptrace.
	# shellcheck disable=SC2086
	ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -qq -o "$tmp/trace" \
		-e trace=$calls -e inject=write:error=EAGAIN:when=1..3 \
		${refused:+-e inject=$refused:error=ENOSYS} "$print_run" >"$tmp/out" || code=$?
	cat "$tmp/trace"
	[ "$(grep -c '^write(.*(INJECTED)$' "$tmp/trace")" -eq 3 ] ||
		fail "$what: strace should have refused 3 writes"
	same "$tmp/run" "$tmp/out" "$what: bytes were lost" "$texts" || status=1
	[ $code -eq "$run_exit_status" ] || fail "$what: exit status $code, not $run_exit_status"
done
exit $status
