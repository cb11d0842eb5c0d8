#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# The suite's own way to skip: a check that can't try exits with the
# status that CTest reports as skipped, saying why; and report_skips.sh,
# after a run, names each skip and fails it under CI unless it is excused.
# Usage: check_skips_reported.sh
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
checks=$(cd "$(dirname "$0")/../support" && pwd)

# A check that skips, as the checks skip: its status and what it says.
for call in 'skip "a reason"' 'need no-such-tool-of-mocktest a-package'; do
	code=0
	support=$checks sh -c ". '$checks/check.sh'; $call; echo went on" >"$tmp/out" 2>&1 || code=$?
	[ $code -eq "$skipped" ] || fail "$call: exit status $code, not $skipped: $(cat "$tmp/out")"
	grep -q '^skipped: .' "$tmp/out" || fail "$call does not say why it skipped: $(cat "$tmp/out")"
	! grep -q 'went on' "$tmp/out" || fail "$call: the check went on"
done

# made_up_log FILE OUTPUT: a CTest log of one test that printed OUTPUT.
made_up_log() {
	printf '1/1 Test: A.Check\nCommand: "sh" "a.sh"\nOutput:\n%s\n%s\n<end of output>\n' \
		"----------------------------------------------------------" "$2" >"$1"
}
# The cases: what the test printed, CI's setting, and whether the report
# fails the run.
gtest_skip=$(printf 'a_test.cpp:10: Skipped\nno seccomp filter here\n[  SKIPPED ] A.Check (0 ms)')
while IFS='|' read -r name output ci fails; do
	[ "$output" != gtest ] || output=$gtest_skip
	mkdir -p "$tmp/$name"
	made_up_log "$tmp/$name/LastTest.log" "$output"
	code=0
	CI=$ci sh "$checks/report_skips.sh" "$tmp/$name" >"$tmp/report" 2>&1 || code=$?
	if [ "$fails" = yes ]; then
		[ $code -ne 0 ] || fail "$name: the report passes the run: $(cat "$tmp/report")"
	else
		[ $code -eq 0 ] || fail "$name: the report fails the run ($code): $(cat "$tmp/report")"
	fi
	case $output in
	skipped:*) grep -q "A.Check: ${output#skipped: }" "$tmp/report" ||
		fail "$name: the report does not name the skip: $(cat "$tmp/report")" ;;
	esac
done <<'CASES'
a shell check skipped under CI|skipped: no strace (strace)|true|yes
a GoogleTest skip under CI|gtest|true|yes
a shell check skipped outside CI|skipped: no strace (strace)|false|no
a shell check skipped, CI unset|skipped: no strace (strace)||no
a skip for a C library the archive can't install, under CI|skipped: cannot cross-build for armhf here|true|no
a skip for what this kernel can't run, under CI|skipped: this kernel doesn't run arm-linux-gnueabihf programs|true|no
a pass under CI|all well|true|no
CASES
exit $status
