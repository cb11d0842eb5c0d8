#!/bin/sh
# stop_wine.sh PREFIX WINESERVER: ends the Wine server of the prefix PREFIX
# and every Wine process it serves, once the runs under Wine are over, and
# fails if any is left behind.
# shellcheck source=check.sh
. "$(dirname "$0")/../support/check.sh"
prefix=$1 wineserver=$2
# The server may have gone by itself already: -k then finds none to end.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w
# Every process that Wine starts carries the prefix in its environment.
left=""
for environment in /proc/[0-9]*/environ; do
	pid=${environment#/proc/}
	pid=${pid%/environ}
	if tr '\0' '\n' <"$environment" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
		left="$left $pid"
	fi
done
if [ -n "$left" ]; then
	# shellcheck disable=SC2086
	ps -o pid,args -p "$(echo $left | tr ' ' ',')" || true
	# shellcheck disable=SC2086
	kill -KILL $left 2>/dev/null || true
	fail "Wine processes left behind:$left"
fi
exit $status
