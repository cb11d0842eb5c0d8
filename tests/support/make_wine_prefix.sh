#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# make_wine_prefix.sh PREFIX WINESERVER WINE [TEMPLATE]: makes the Wine
# prefix PREFIX anew. Without TEMPLATE, as Wine makes one, in some seconds,
# its server gone once it is made: the build makes the template so. With
# TEMPLATE, as a copy of it, at once, with a server that stays up for the
# whole suite: the prefix of a run.
prefix=$1 wineserver=$2 wine=$3 template=${4:-}
export WINEPREFIX="$prefix" WINEDEBUG=-all
# mocktest needs neither .NET nor an HTML engine; leaving them out makes the
# prefix in half the time.
export WINEDLLOVERRIDES=mscoree,mshtml=
# A run cut short leaves the prefix's server and what it serves: they end
# first, or they would go on beside a new server of a new prefix there.
if [ -d "$prefix" ]; then
	"$wineserver" -k 2>/dev/null || true
	"$wineserver" -w || true
fi
rm -rf "$prefix" || exit 1
log=$prefix/wine.log
if [ -z "$template" ]; then
	mkdir "$prefix" && "$wine" wineboot --init >"$log" 2>&1 && "$wineserver" -w
	status=$?
	[ $status -eq 0 ] || cat "$log"
	exit $status
fi
# Its 1.3 GB of programs and libraries hard links to the template's, which
# Wine only reads; the files that Wine writes, copies.
cp -al "$template" "$prefix" &&
	for file in system.reg user.reg userdef.reg .update-timestamp; do
		cp --remove-destination "$template/$file" "$prefix/$file" || exit 1
	done && rm -f "$log" || exit 1
# The server is up until it is stopped, or a minute after the last Wine
# process if the suite is cut short: Wine's services then start once, here,
# and not once for each of the runs side by side. The server and the
# services outlive this script; holding the output of this test they would
# keep it from ending, so they write to a file.
"$wineserver" -p60 >>"$log" 2>&1 && "$wine" wineboot >>"$log" 2>&1
status=$?
cat "$log"
exit $status
