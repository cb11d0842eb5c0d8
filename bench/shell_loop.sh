# shellcheck shell=sh
# What a user would write instead: the same bytes from printf and sleep, and
# the same status at the end. The texts, the pace and the status come from
# bench/run.sh, which reads them from tests/support/texts.h once, so that
# the loop's cost is the loop's alone.
: "${run_banner:?}" "${run_verdict:?}" "${run_sign_off:?}" "${run_credit:?}" "${dot_count:?}" "${pause_ms:?}"
: "${run_exit_status:?}"
pause=$((pause_ms / 1000)).$(printf '%03d' $((pause_ms % 1000)))
printf '%b' "$run_banner"
i=0
while [ "$i" -lt "$dot_count" ]; do
	sleep "$pause"
	printf .
	i=$((i + 1))
done
printf '%b' "$run_verdict"
printf '%b' "$run_sign_off"
printf '%b' "$run_credit"
exit "$run_exit_status"
