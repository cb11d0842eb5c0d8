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
# wine_left: the live ones, not those that have ended and wait to be
# reaped; processes that end meanwhile are no longer there to read.
# One grep reads every environment (its entries end in NUL bytes).
wine_left() {
	left=""
	for environment in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
		pid=${environment#/proc/}
		pid=${pid%/environ}
		state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\) .*/\1/p' "/proc/$pid/stat" 2>/dev/null) || continue
		[ -n "$state" ] && [ "$state" != Z ] || continue
		left="$left $pid"
	done
}
# Those still ending when the server went are given a few seconds.
tries=0
wine_left
while [ -n "$left" ] && [ $tries -lt 20 ]; do
	sleep 0.25
	tries=$((tries + 1))
	wine_left
done
if [ -n "$left" ]; then
	# shellcheck disable=SC2086
	ps -o pid,args -p "$(echo $left | tr ' ' ',')" || true
	# shellcheck disable=SC2086
	kill -KILL $left 2>/dev/null || true
	fail "Wine processes left behind:$left"
fi
exit $status
