#!/bin/sh
# make_wine_prefix.sh PREFIX WINESERVER WINE: makes the Wine prefix PREFIX
# anew, with a server that stays up for the whole suite.
prefix=$1 wineserver=$2 wine=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all
# mocktest needs neither .NET nor an HTML engine; leaving them out makes the
# prefix in half the time.
export WINEDLLOVERRIDES=mscoree,mshtml=
rm -rf "$prefix" && mkdir "$prefix" || exit 1
# The server is up until it is stopped, or a minute after the last Wine
# process if the suite is cut short: Wine's services then start once, here,
# and not once for each of the runs side by side. The server and the
# services outlive this script; holding the output of this test they would
# keep it from ending, so they write to a file. The server needs the folder,
# so the first Wine processes start before C:\windows\system32 is there and
# warn that they can't start in it.
log=$prefix/wine.log
"$wineserver" -p60 >"$log" 2>&1 &&
	"$wine" wineboot --init >>"$log" 2>&1
status=$?
cat "$log"
exit $status
