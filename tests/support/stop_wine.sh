#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# stop_wine.sh PREFIX WINESERVER: ends the Wine server of the prefix PREFIX
# and every Wine process it serves, once the runs under Wine are over; fails
# if any is left behind; and removes the prefix.
# shellcheck source=check.sh
. "$(dirname "$0")/../support/check.sh"
prefix=$1 wineserver=$2
# The server may have gone by itself already: -k then finds none to end.
WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
WINEPREFIX=$prefix "$wineserver" -w
# Every process that Wine starts carries the prefix in its environment; the
# prefix's name is the build folder's own (tests/CMakeLists.txt), so those
# of this user that name it are this suite's. wine_left: the live ones, not
# those that have ended and wait to be reaped; processes that end meanwhile
# are no longer there to read. Another user's are never looked at.
wine_left() {
	environments=$(find /proc -mindepth 2 -maxdepth 2 -name environ -user "$(id -u)" \
		-exec grep -lzxF "WINEPREFIX=$prefix" {} + 2>/dev/null) || true
	left=""
	for environment in $environments; do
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
	ps -o pid,user,args -p "$(echo $left | tr ' ' ',')" || true
	# shellcheck disable=SC2086
	kill -KILL $left 2>/dev/null || true
	fail "Wine processes left behind:$left"
fi
rm -rf "$prefix"
exit $status
