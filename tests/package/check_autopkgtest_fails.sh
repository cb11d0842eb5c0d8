#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_autopkgtest_fails.sh TEST: the autopkgtest TEST (of debian/tests),
# given a made-up mocktest that prints the whole text and status but each
# dot a pause early, as an off-by-one would, fails it and says so.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
test=$1
whole_run >"$tmp/text"
banner_bytes=$(($(head -n 1 "$tmp/text" | wc -c) - 1 - dot_count))
mkdir "$tmp/bin"
cat >"$tmp/bin/mocktest" <<FAKE
#!/bin/sh
head -c $banner_bytes '$tmp/text'
dot=1
while :; do
	printf .
	[ \$dot -lt $dot_count ] || break
	dot=\$((dot + 1))
	sleep $((pause_ms / 1000)).$(printf %03d $((pause_ms % 1000)))
done
tail -c +$((banner_bytes + dot_count + 1)) '$tmp/text'
exit $run_exit_status
FAKE
chmod +x "$tmp/bin/mocktest"
code=0
sh "$(dirname "$0")/run_autopkgtest.sh" "$test" "$tmp/bin" >"$tmp/out" 2>&1 || code=$?
tail -n 3 "$tmp/out"
[ $code -ne "$skipped" ] || exit "$skipped"
[ $code -ne 0 ] || fail "$test passes a program whose dots each come a pause early"
grep -q 'before its time' "$tmp/out" || fail "$test does not say that a dot came before its time"
exit $status
